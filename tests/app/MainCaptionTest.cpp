// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TMainForm.h"
#include "app/ui/TfrmFirst.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "support/TestContext.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

// The main window of a shop named "百年老店", shown.
class MainCaption : public ::testing::Test
{
protected:
    MainCaption()
    {
        t.values.ProductName = "百年老店";
        main = std::make_unique<TMainForm>(t.context);
        main->show();
    }

    TestContext t;
    std::unique_ptr<TMainForm> main;
};

// The frame's caption names the page in front (the pages are maximized documents, whose caption
// the frame takes as "name - [page]").
TEST_F(MainCaption, FollowsThePageInFront)
{
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店");

    const auto page = [](const char* caption) {
        return [caption] {
            auto* w = new QLabel;
            w->setWindowTitle(QString::fromUtf8(caption));
            return w;
        };
    };
    main->openDocument("frmCustInfo", page("客户资料管理"));
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店 - [客户资料管理]");
    QMdiSubWindow* calls = main->openDocument("frmCalls", page("今日通话记录"));
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店 - [今日通话记录]");

    // A page that changes its caption (the workspace showing another view) takes the frame's along.
    calls->widget()->setWindowTitle("备忘录");
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店 - [备忘录]");

    main->openDocument("frmCustInfo", page("unused"));
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店 - [客户资料管理]");
    calls->widget()->setWindowTitle("订单查询"); // no longer in front
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店 - [客户资料管理]");

    main->mdiArea()->closeAllSubWindows();
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店");
}

// The workspace shows one page at a time: the caption names the page in front, not the workspace.
TEST_F(MainCaption, NamesTheWorkspacePageInFront)
{
    auto* workspace = new TfrmFirst(t.context);
    main->mdiArea()->addSubWindow(workspace)->showMaximized();
    const auto titled = [](const char* caption) {
        auto* view = new QLabel;
        view->setWindowTitle(QString::fromUtf8(caption));
        return view;
    };
    workspace->addView("todayOrders", titled("今日订单"));
    workspace->addView("settlement", titled("送餐结算"));
    workspace->setViewFactory("acQryCust", [](QWidget* parent) { return new QLabel(parent); });

    workspace->showView("todayOrders");
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店 - [今日订单]");
    workspace->showView("settlement");
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店 - [送餐结算]");
    workspace->action("acQryCust")->trigger();
    EXPECT_EQ(main->windowTitle().toStdString(), "百年老店 - [客户资料查询]");
}
