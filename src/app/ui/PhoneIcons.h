// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The phone image list of the line buttons: 0 free, 1 dialling or waiting, 2 ringing,
// 3 talking or playing, 6 no voice box. Other indexes give the free picture.
namespace PhoneIcons {

inline constexpr int NoDevice = 6;

QIcon icon(int index);

} // namespace PhoneIcons
