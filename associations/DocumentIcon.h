// The icon file managers show for a Zabo document: a lined sheet with a folded corner and a
// yellow folder tab, drawn once as shapes so the PNG sizes and the SVG agree.
#pragma once

#include <QByteArray>
#include <QImage>

QImage DocumentIconImage(int size);
QByteArray DocumentIconSvg();
