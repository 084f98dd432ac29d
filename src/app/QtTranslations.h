// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTranslator;

// Qt's own texts (message-box buttons, file and folder choosers) in Chinese, from Qt's
// translation of its base module, `qtbase_zh_CN.qm`, in `folder` (Qt's translations folder when
// empty). Installs it into the running application and returns it (owned by the application);
// nullptr when the file is missing or unreadable, and Qt's texts stay English.
QTranslator* installQtChinese(const QString& folder = {});
