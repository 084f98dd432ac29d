// SPDX-License-Identifier: GPL-3.0-or-later
// The program's file dialog: Chinese throughout (the kind of every entry), its file types readable
// in full, and modal only to the window that asks.
#include "common/ui/FileChooser.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(FileChooser, SpeaksChineseAndShowsTheWholeFileType)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("备份"));
    QFile workbook(QDir(folder.path()).filePath("a.xlsx"));
    ASSERT_TRUE(workbook.open(QIODevice::WriteOnly));
    workbook.close();
    QWidget window;
    window.show();
    const QString filter = "Excel文件 (*.xls *.xlsx *.csv)";
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        looked = true;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), &window);
        // The kinds its list shows beside each name.
        ASSERT_NE(dialog->iconProvider(), nullptr);
        EXPECT_EQ(dialog->iconProvider()->type(QFileInfo(QDir(folder.path()).filePath("备份"))), "文件夹");
        EXPECT_EQ(dialog->iconProvider()->type(QFileInfo(QDir(folder.path()).filePath("a.xlsx"))),
                  "XLSX 文件");
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->currentText(), filter);
        EXPECT_GE(types->width(), types->sizeHint().width()) << "the file type is cut off";
        dialog->reject();
    });
    EXPECT_EQ(QFileDialogChooser().openFile(&window, "菜谱导入", folder.path(), filter), QString());
    EXPECT_TRUE(looked);
}
