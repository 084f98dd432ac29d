// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/TicketPrinting.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

// Tickets on paper through Qt's print support (CUPS): straight to a system printer, or into the
// print preview. Without a printer the ticket is kept as a PDF file in the data folder's
// tickets/ folder, so a shop without a printer set up loses no ticket and nothing waits for the
// operator.
class QtTicketPrinter : public TicketPaperOutput
{
public:
    static constexpr const char* DocumentName = "配送单";

    // `dataFolder` ends with "/"; `dialogParent` owns the preview.
    QtTicketPrinter(QString dataFolder, QWidget* dialogParent = nullptr);

    Outcome print(const TicketJob& job, const TicketLayout& layout, int copies, const QString& printerName) override;
    void preview(const TicketJob& job, const TicketLayout& layout, int copies) override;

    // The preview as preview() shows it: maximised, at 100 %, printing through the print
    // dialog; the caller runs it.
    std::unique_ptr<QPrintPreviewDialog> makePreview(const TicketJob& job, const TicketLayout& layout, int copies,
                                                     QPrinter* printer) const;

    // Paper of the template's width, 152.4 mm high, no margins, the document name, the copies.
    static void setUpPrinter(QPrinter& printer, const TicketLayout& layout, int copies);

    // Writes the tickets as a PDF into tickets/ of the data folder (folder 0700, file 0600).
    // Returns the file's path; empty with the reason in *error when it cannot be written.
    QString writePdf(const TicketJob& job, const TicketLayout& layout, QString* error) const;

    // The system printer to use for `wanted` (empty: the default printer); an empty text when
    // there is no such printer. Tests replace it.
    std::function<QString(const QString& wanted)> findPrinter;

private:
    QString m_dataFolder;
    QWidget* m_dialogParent;
};
