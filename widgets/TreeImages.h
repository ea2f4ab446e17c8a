// The pictures of the page tree, drawn here rather than shipped: six folder colours, each closed
// and open, and a page; one full-colour set and one limited to the 16 standard colours.
#pragma once

#include <QByteArray>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QList>

inline constexpr int PageImageIndex = 12;
inline constexpr int TreeImageCount = 13;
inline constexpr int TagCount = 6;

// Image 2*t is the closed and 2*t + 1 the open folder of colour tag t; image 12 is a page.
QList<QIcon> MakeTreeImages(bool lowColor);
// The program's icon: a lined sheet in front of a yellow folder, in the usual sizes; the same
// drawing as a picture of one size and as SVG, for the files the desktop shows.
inline constexpr int AppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
QIcon MakeAppIcon();
QImage AppIconImage(int size);
QByteArray AppIconSvg();
// An arrow carrying a page and a small box with a plus sign: a drop will copy. Drawn for a screen
// of the given device pixel ratio.
QPixmap MakeDragCopyCursorPixmap(qreal ratio = 1.0);
