// The picture of the top panel's picture mode.
#pragma once

#include <QImage>
#include <string>

#include "core/SysErrors.h"

// Raised for a picture that cannot be used; the panel shows the checkerboard instead.
class EPictureError : public Exception {
 public:
  using Exception::Exception;
};

// The kind is chosen by the file's extension exactly as written (lower case only): ".bmp", ".gif",
// ".ico" through Qt's image readers; ".jpg"/".jpeg" through libjpeg; ".wmf"/".emf" drawn by our own
// player at the metafile's own size. Throws EPictureError with "Neznámá přípona grafického souboru."
// for any other extension, and with a clear message for a missing, unreadable, empty, truncated or
// damaged file.
QImage LoadPanelPicture(const std::string& path);

// The 16 x 16 tile used in place of a picture that cannot be used: black 8 x 8 squares top left and
// bottom right, grey (128,128,128) squares top right and bottom left. Drawn for a screen of the
// given device pixel ratio: 16 x 16 pixels of the window, ratio times as many of the screen.
QImage CheckerboardTile(qreal ratio = 1.0);
