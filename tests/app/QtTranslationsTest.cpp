// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// The texts of a message box's OK, Yes and No buttons, joined by "|".
std::string buttonTexts()
{
    QMessageBox box(QMessageBox::Question, "t", "t", QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No);
    return QStringList{box.button(QMessageBox::Ok)->text(), box.button(QMessageBox::Yes)->text(),
                       box.button(QMessageBox::No)->text()}
        .join('|')
        .toStdString();
}

} // namespace

TEST(QtTranslations, MessageBoxButtonsSpeakChinese)
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm";
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << file.toStdString() << " is missing: the package qt6-translations-l10n is not installed";
    // This baseline proves the texts are Qt's English defaults, so a Chinese result later can only
    // come from the loader.
    ASSERT_EQ(buttonTexts(), "OK|&Yes|&No") << "Qt's texts were Chinese before the loader ran";

    QTranslator* translator = installQtChinese();
    ASSERT_NE(translator, nullptr);
    // The texts are captured before the translator is removed and deleted, so a failed expectation
    // cannot leave Chinese texts installed for later tests.
    const std::string texts = buttonTexts();
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(texts, "确定|是(&Y)|否(&N)");
}

TEST(QtTranslations, MissingTranslationLeavesQtsTexts)
{
    QTemporaryDir empty;
    // With no translation file in the folder, nothing is returned, and the next line checks that
    // the buttons keep their English texts.
    EXPECT_EQ(installQtChinese(empty.path()), nullptr);
    EXPECT_EQ(buttonTexts(), "OK|&Yes|&No");
}
