// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* installQtChinese(const QString& folder)
{
    // Without a running application there is nothing to install into and no owner for the
    // translator.
    if (!QCoreApplication::instance())
        return nullptr;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Parenting to the application keeps the translator alive while the application runs; the
    // failure path deletes it at once instead.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), from) ||
        !QCoreApplication::installTranslator(translator)) {
        qWarning("Qt's Chinese texts not found in %s", qPrintable(from));
        delete translator;
        return nullptr;
    }
    return translator;
}
