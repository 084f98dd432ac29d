// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/CustomerPages.h"

#include "customers/ui/TfrmArea130.h"
#include "customers/ui/TfrmAreaCode.h"
#include "customers/ui/TfrmCommonPhone.h"

WorkspacePages customerPages(AppContext& context, std::function<void(const QString& number)> dial)
{
    // Each entry pairs an action name with a factory that builds the page for a parent. The
    // context is captured by reference, which is why it must outlive the pages.
    return {
        {QStringLiteral("acQryCommphone"),
         [&context, dial](QWidget* parent) {
             auto* view = new TfrmCommonPhone(context, parent);
             // Without a dial hook, the directory's requests are left unconnected. The view is the
             // connection's context, so the link ends with the view.
             if (dial)
                 QObject::connect(view, &TfrmCommonPhone::dialRequested, view, dial);
             return static_cast<QWidget*>(view);
         }},
        {QStringLiteral("acQryArea"), [&context](QWidget* parent) { return new TfrmAreaCode(context, parent); }},
        {QStringLiteral("acQry130"), [&context](QWidget* parent) { return new TfrmArea130(context, parent); }},
    };
}
