// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/QtTicketPrinter.h"

#include "common/PrivateFiles.h"
#include "common/ui/PdfUnicodeMap.h"
#include "common/ui/WindowModal.h"
#include "orders/Ticket.h"
#include "orders/TicketLayout.h"
#include "orders/ui/TicketRenderer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QSaveFile>
#include <QStringList>
#include <QTimer>

namespace {

QPageSize ticketPageSize(const TicketLayout& layout)
{
    // ExactMatch keeps the paper size as given instead of snapping to a nearby standard size; an
    // 80 by 200 mm layout is named "80 x 200 mm".
    return QPageSize(QSizeF(layout.paperWidthMm, layout.paperHeightMm), QPageSize::Millimeter,
                     QStringLiteral("%1 x %2 mm").arg(layout.paperWidthMm).arg(layout.paperHeightMm),
                     QPageSize::ExactMatch);
}

QString systemPrinter(const QString& wanted)
{
    // An empty name asks for the system's default printer; an unknown name, or no default printer,
    // gives an empty string.
    const QPrinterInfo info = wanted.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(wanted);
    return info.isNull() ? QString() : info.printerName();
}

QString fileStem(const TicketJob& job)
{
    QStringList ids;
    for (const Ticket& t : job.tickets)
        ids.append(QString::number(t.orderId));
    // Orders 193 and 194 give "ticket-193-194-" followed by the local time to the second; the id
    // part is cut to 60 characters so that large jobs keep short file names.
    return QStringLiteral("ticket-") + ids.join(QLatin1Char('-')).left(60) + QLatin1Char('-')
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace

// print() looks printers up through findPrinter, which starts as the system lookup.
QtTicketPrinter::QtTicketPrinter(QString dataFolder, QWidget* dialogParent)
    : findPrinter(&systemPrinter), m_dataFolder(std::move(dataFolder)), m_dialogParent(dialogParent)
{
}

void QtTicketPrinter::setUpPrinter(QPrinter& printer, const TicketLayout& layout, int copies)
{
    printer.setDocName(QString::fromUtf8(DocumentName));
    // Full page with zero margins makes the page layout cover the whole paper.
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(ticketPageSize(layout), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setCopyCount(copies);
}

TicketPaperOutput::Outcome QtTicketPrinter::print(const TicketJob& job, const TicketLayout& layout, int copies,
                                                  const QString& printerName)
{
    // A name that resolves to no printer, an empty findPrinter included, falls back to saving the
    // tickets as a PDF; those outcomes and a failed print carry true as their second value, and
    // only a job sent to the printer carries false.
    const QString name = findPrinter ? findPrinter(printerName) : QString();
    if (name.isEmpty()) {
        const QString missing = printerName.isEmpty() ? QStringLiteral("没有安装打印机")
                                                      : QStringLiteral("找不到打印机“%1”").arg(printerName);
        QString error;
        const QString path = writePdf(job, layout, &error);
        if (path.isEmpty())
            return {missing + QStringLiteral("，配送单无法保存：") + error, true};
        return {missing + QStringLiteral("，配送单已保存为") + QDir::toNativeSeparators(path), true};
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    setUpPrinter(printer, layout, copies);
    // A render result of 0 counts as a failed print.
    if (TicketRenderer(layout).render(job, &printer) == 0)
        return {QStringLiteral("打印机“%1”无法打印配送单").arg(name), true};
    return {QStringLiteral("配送单已送到打印机“%1”").arg(name), false};
}

QString QtTicketPrinter::writePdf(const TicketJob& job, const TicketLayout& layout, QString* error) const
{
    const QString folder = m_dataFolder + QStringLiteral("tickets");
    // The folder must exist and carry the private folder mode before anything is written into it.
    if (!PrivateFiles::makeFolder(folder, nullptr) ||
        !QFile::setPermissions(folder, PrivateFiles::FolderMode)) {
        *error = QStringLiteral("无法创建目录") + folder;
        return {};
    }
    // The PDF is built in memory first; the block ends the writer and the buffer before the bytes
    // are post-processed.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(QString::fromUtf8(DocumentName));
        writer.setCreator(QStringLiteral("Quorvel"));
        writer.setPageLayout(QPageLayout(ticketPageSize(layout), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        // A render result of zero or less means no PDF is produced.
        if (TicketRenderer(layout).render(job, &writer) <= 0) {
            *error = QStringLiteral("无法生成PDF");
            return {};
        }
    }
    // A search for a dish finds it: the text layer names the characters, not radicals.
    pdf = PdfUnicodeMap::withOrdinaryCharacters(pdf, QRawFont::fromFont(TicketRenderer::font(10)));

    const QString stem = folder + QLatin1Char('/') + fileStem(job);
    QString path = stem + QStringLiteral(".pdf");
    // Existing files are never overwritten: the first free name of stem.pdf, stem-2.pdf,
    // stem-3.pdf and so on is used.
    for (int n = 2; QFile::exists(path); ++n)
        path = stem + QStringLiteral("-%1.pdf").arg(n);
    // Written under a temporary name and renamed when complete, so a crash or a full disk never
    // leaves a ticket cut off.
    QSaveFile file(path);
    QString permissionError;
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file, &permissionError) ||
        file.write(pdf) != pdf.size() || !file.commit()) {
        *error = permissionError.isEmpty() ? file.errorString() : permissionError;
        file.cancelWriting();
        return {};
    }
    return path;
}

std::unique_ptr<QPrintPreviewDialog> QtTicketPrinter::makePreview(const TicketJob& job, const TicketLayout& layout,
                                                                  int copies, QPrinter* printer) const
{
    // The dialog keeps `printer`, so the caller must keep it alive for as long as the dialog
    // exists.
    setUpPrinter(*printer, layout, copies);
    auto dialog = std::make_unique<QPrintPreviewDialog>(printer, m_dialogParent);
    dialog->setWindowTitle(QString::fromUtf8(DocumentName));
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [job, layout](QPrinter* target) { TicketRenderer(layout).render(job, target); });
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    // The dialog picks its own zoom when it first lays out the pages; 100 % is set after that.
    QPrintPreviewDialog* raw = dialog.get();
    auto actualSize = [raw] {
        if (auto* view = raw->findChild<QPrintPreviewWidget*>()) {
            view->setZoomMode(QPrintPreviewWidget::CustomZoom);
            view->setZoomFactor(1.0);
        }
    };
    // The zoom is applied once now and again on the next event-loop turn, after the dialog's own
    // first layout.
    actualSize();
    QTimer::singleShot(0, raw, actualSize);
    return dialog;
}

void QtTicketPrinter::preview(const TicketJob& job, const TicketLayout& layout, int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    // The preview uses the system default printer when there is one; otherwise the printer keeps
    // Qt's own default.
    const QString name = systemPrinter({});
    if (!name.isEmpty())
        printer.setPrinterName(name);
    // `dialog` is declared after `printer` and so is destroyed first, while the printer it points
    // to still exists.
    const std::unique_ptr<QPrintPreviewDialog> dialog = makePreview(job, layout, copies, &printer);
    execWindowModal(*dialog);
}
