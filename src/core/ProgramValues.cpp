// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramValues.h"

#include "common/IniFile.h"

void ProgramValues::loadFromConf(const IniFile& conf)
{
    const QString product = QStringLiteral("productInfo");
    // Only the product name falls back to a non-empty default; every other text is empty when its
    // key is missing.
    ProductName = conf.readString(product, QStringLiteral("productName"), QStringLiteral("Quorvel"));
    CompanyName = conf.readString(product, QStringLiteral("companyName"));
    CompanyWeb = conf.readString(product, QStringLiteral("companyWeb"));
    NoticeText = conf.readString(product, QStringLiteral("copyright"));
    // The update address is in its own [update] section, not in [productInfo].
    UpdateAddress = conf.readString(QStringLiteral("update"), QStringLiteral("updateaddr"));
    // Both device values are read as integers under [other] and are 0 when the key is missing.
    DeviceSelect = conf.readInt(QStringLiteral("other"), QStringLiteral("machinePart"), 0);
    DeviceSerial = conf.readInt(QStringLiteral("other"), QStringLiteral("serialNo"), 0);
}
