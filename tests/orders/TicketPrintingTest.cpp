// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketRig.h"
#include "common/TextCodec.h"
#include "orders/EscPosTicket.h"
#include "orders/TicketLayout.h"
#include "orders/TicketSettings.h"
#include "orders/ui/PrinterChoiceBox.h"
#include "orders/ui/QtTicketPrinter.h"
#include "support/PdfText.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program's ticket printing over a rig, with the status bar and debug log captured.
struct PrintingRig : TicketRig
{
    // Every paper print or preview the printing code asks for is kept here, so a test can check
    // what reached paper and, for the network and device paths, that nothing did.
    RecordingPaper paper;
    QStringList status;
    QStringList log;
    // Members are built in declaration order, so paper, status and log exist before printing takes
    // a reference to paper and the hooks capture this; the first hook takes status bar texts and
    // the second takes debug log lines.
    TicketPrinting printing{folder.db(), conf, paper,
                            TicketPrinting::Hooks{[this](const QString& s) { status.append(s); },
                                                  [this](const QString& s) { log.append(s); }}};

    // An ASSERT inside this helper only returns from the helper, so the test goes on after a
    // failed write and the failure is still recorded.
    void setPrinter(const QString& value) { ASSERT_TRUE(conf.writeString("print", "printer", value)); }
    bool waitForStatus()
    {
        // Polls the event loop until the first status text arrives; it gives up after 10 s and
        // returns false.
        return QTest::qWaitFor([this] { return !status.isEmpty(); }, 10000);
    }
};

// A receipt printer on the network, played by a local listener that keeps what it is sent.
struct FakeNetworkPrinter
{
    // The listener serves any number of connections and adds the bytes of each accepted socket to
    // received.
    QTcpServer server;
    QByteArray received;
    // Set by the first disconnect from any peer; the final readAll keeps bytes that came in after
    // the last readyRead.
    bool closed = false;

    FakeNetworkPrinter()
    {
        // Listening with no port makes the system pick a free one, which serverPort and target
        // then report.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // The pending socket is created as a child of the server, so it is deleted together
            // with the listener.
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { received += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
                received += socket->readAll();
                closed = true;
            });
        });
    }
    // The printer setting form for this listener; the status texts show only host:port, without
    // the scheme.
    QString target() const { return QString("tcp://127.0.0.1:%1").arg(server.serverPort()); }
};

// Copies 2 and type 1 must produce exactly the ESC/POS bytes that EscPosTicket builds for the 75
// mm layout and two copies; each copy ends with one FeedAndCut, so two are expected.
TEST(TicketPrinting, SavedOrderGoesToTheNetworkPrinterAsEscPos)
{
    PrintingRig rig;
    FakeNetworkPrinter printer;
    rig.setPrinter(printer.target());
    ASSERT_TRUE(rig.conf.writeInt("print", "copies", 2));
    ASSERT_TRUE(rig.conf.writeInt("print", "type", 1));
    const int id = rig.addOrderWithLines(3);

    rig.printing.orderSaved(id);
    // Both conditions are needed: the printer sees the bytes and the close, while the status text
    // comes from the printing code separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.closed && !rig.status.isEmpty(); }, 10000));

    EXPECT_EQ(printer.received, EscPosTicket::build(rig.job({id}), TicketLayout::mm75(), 2));
    // The ticket bytes are GBK text, so they are decoded before the Chinese labels are searched.
    const TextCodec::DecodeResult text = TextCodec::decodeGbk(printer.received);
    ASSERT_TRUE(text.ok);
    EXPECT_TRUE(text.text.contains(QString("订单号:%1").arg(id)));
    EXPECT_TRUE(text.text.contains("单价"));
    EXPECT_EQ(printer.received.count(EscPosTicket::FeedAndCut), 2);
    EXPECT_EQ(rig.status, QStringList{QString("配送单已发送到打印机127.0.0.1:%1").arg(printer.server.serverPort())});
    // A successful network print writes no log line and never falls back to the paper output.
    EXPECT_TRUE(rig.log.isEmpty());
    EXPECT_TRUE(rig.paper.calls.isEmpty());
}

TEST(TicketPrinting, RefusedConnectionIsReportedAndTheOrderStays)
{
    PrintingRig rig;
    // The port is taken from a listener that closes at the end of the block, so nothing is
    // listening there when the order is printed.
    quint16 port = 0;
    {
        QTcpServer closedAgain;
        ASSERT_TRUE(closedAgain.listen(QHostAddress::LocalHost));
        port = closedAgain.serverPort();
    }
    rig.setPrinter(QString("tcp://127.0.0.1:%1").arg(port));
    const int id = rig.addOrderWithLines(1);

    rig.printing.orderSaved(id);
    ASSERT_TRUE(rig.waitForStatus());
    ASSERT_EQ(rig.status.size(), 1);
    // Only the prefix is compared, so the connection error text that can follow it is not pinned
    // down.
    EXPECT_TRUE(rig.status[0].startsWith(QString("配送单打印失败：无法连接打印机127.0.0.1:%1").arg(port)))
        << rig.status[0].toStdString();
    // A failure is written to the debug log with the same text the status bar shows.
    EXPECT_EQ(rig.log, rig.status);
    // A failed print must not remove the saved order or its detail line.
    EXPECT_EQ(rig.folder.scalar("select count(*) from orders where order_id=?", {id}).toInt(), 1);
    EXPECT_EQ(rig.folder.scalar("select count(*) from order_detail where order_id=?", {id}).toInt(), 1);
}

TEST(TicketPrinting, APrinterThatStopsTakingDataTimesOut)
{
    // A listener that never reads: once the socket buffers are full the rest waits for good.
    QTcpServer stuck;
    ASSERT_TRUE(stuck.listen(QHostAddress::LocalHost));
    // The last argument is the timeout in milliseconds, which the expected message shows as 0.3
    // seconds.
    TcpTicketSink sink("127.0.0.1", stuck.serverPort(), 300);
    QString error = "not called";
    int calls = 0;
    // 64 MiB is sent so the write stalls against the non-reading listener and the timeout fires.
    sink.send(QByteArray(64 * 1024 * 1024, 'x'), [&](const QString& e) {
        error = e;
        ++calls;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
    EXPECT_EQ(error, QString("打印机127.0.0.1:%1无响应（超时0.3秒）").arg(stuck.serverPort()));
    // Waiting a little longer lets a second callback show up, if there is one, before calls is
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
}

TEST(TicketPrinting, DeviceTargets)
{
    QTemporaryDir dir;
    // The length is given explicitly: 2 bytes of ESC @ plus 6 letters plus a newline make 9 bytes.
    const QByteArray bytes("\x1b\x40ticket\n", 9);

    // A missing device and a plain file are refused; the file is left as it was.
    EXPECT_TRUE(DeviceTicketSink(dir.filePath("lp0")).write(bytes).startsWith("找不到打印设备"));
    const QString plain = dir.filePath("conf.ini");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[print]\n");
    }
    // A regular file is refused without being written, which the read-back below confirms.
    EXPECT_TRUE(DeviceTicketSink(plain).write(bytes).endsWith("不是打印设备"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[print]\n"));

    // A pipe stands in for the device node: what is written arrives whole.
    const QByteArray fifo = dir.filePath("pipe").toLocal8Bit();
    // A FIFO lets the test act as the device's reader.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Nobody reading: reported at once instead of hanging.
    EXPECT_TRUE(DeviceTicketSink(fifo).write(bytes).startsWith("无法打开打印设备"));
    // O_NONBLOCK keeps this read end from blocking while the FIFO has no writer.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(DeviceTicketSink(fifo).write(bytes), "");
    char buffer[64] = {};
    // A single read of up to 64 bytes must return all 9 bytes that were written.
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(QByteArray(buffer, int(n)), bytes);
}

TEST(TicketPrinting, CopiesWidthAndTargetReachThePaperOutput)
{
    PrintingRig rig;
    const int id = rig.addOrderWithLines(2);
    struct Case
    {
        int copies, type;
        QString printer;
        int printedCopies;
        QString layout, printerName;
    };
    // Traced cases: copies 0 prints 1 and copies 9 prints 5; type 7 gives the 58 mm layout, type 0
    // gives 80 mm and type 1 gives 75 mm; "default" and an empty setting both pass an empty
    // printer name, while "Kitchen" is passed on as it is.
    const QList<Case> cases = {{0, 7, "default", 1, "58毫米", ""},
                               {9, 0, "", 5, "80毫米", ""},
                               {3, 1, "Kitchen", 3, "75毫米", "Kitchen"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(rig.conf.writeInt("print", "copies", c.copies));
        ASSERT_TRUE(rig.conf.writeInt("print", "type", c.type));
        rig.setPrinter(c.printer);
        // Calls are cleared before each case so the size check counts only this order's print.
        rig.paper.calls.clear();
        rig.printing.orderSaved(id);
        ASSERT_EQ(rig.paper.calls.size(), 1);
        const RecordingPaper::Call& call = rig.paper.calls[0];
        EXPECT_EQ(call.orderIds, QList<int>{id});
        EXPECT_EQ(call.copies, c.printedCopies) << c.copies;
        EXPECT_EQ(call.layout, c.layout) << c.type;
        EXPECT_EQ(call.printer, c.printerName);
        EXPECT_FALSE(call.preview);
    }
    // After a paper print, the status bar shows the outcome message that the paper output
    // returned.
    EXPECT_EQ(rig.status.last(), rig.paper.outcome.message);

    // The order query's preview goes to the screen whatever the printer setting.
    rig.setPrinter("tcp://127.0.0.1:1");
    rig.paper.calls.clear();
    // A false second argument means preview here, and the tcp printer setting must not divert it
    // to the network.
    rig.printing.printOrders(QString::number(id), false);
    ASSERT_EQ(rig.paper.calls.size(), 1);
    EXPECT_TRUE(rig.paper.calls[0].preview);

    // Orders that do not exist print nothing and say nothing.
    rig.paper.calls.clear();
    rig.status.clear();
    // Neither an order id that does not exist, a negative id nor an empty list produces a paper
    // call or a status text.
    rig.printing.printOrders("99999,-567", true);
    rig.printing.printOrders("", true);
    EXPECT_TRUE(rig.paper.calls.isEmpty());
    EXPECT_TRUE(rig.status.isEmpty());

    // A target that cannot be used is reported, not guessed at.
    rig.setPrinter("tcp://:0");
    rig.printing.orderSaved(id);
    ASSERT_EQ(rig.status.size(), 1);
    EXPECT_EQ(rig.status[0], "配送单打印失败：打印机设置“tcp://:0”无效");
    EXPECT_EQ(rig.log, rig.status);
}

TEST(QtTicketPrinter, WithoutAPrinterTheTicketIsKeptAsAPrivatePdf)
{
    PrintingRig rig;
    const int id = rig.addOrderWithLines(2);
    QtTicketPrinter paper(rig.folder.path());
    QStringList asked;
    // Returning an empty name stands for "no printer installed" and sends the ticket to a PDF
    // file; both lookups are asked with an empty name because conf.ini sets no printer.
    paper.findPrinter = [&asked](const QString& wanted) {
        asked.append(wanted);
        return QString();
    };
    TicketPrinting printing(rig.folder.db(), rig.conf, paper,
                            TicketPrinting::Hooks{[&rig](const QString& s) { rig.status.append(s); },
                                                  [&rig](const QString& s) { rig.log.append(s); }});
    printing.orderSaved(id);
    printing.orderSaved(id); // a second print of the same order keeps the first file

    EXPECT_EQ(asked, (QStringList{"", ""}));
    ASSERT_EQ(rig.status.size(), 2);
    const QString prefix = "没有安装打印机，配送单已保存为";
    ASSERT_TRUE(rig.status[0].startsWith(prefix)) << rig.status[0].toStdString();
    // The file path is whatever follows the fixed prefix of the status text.
    const QString file = rig.status[0].mid(prefix.size());
    const QString second = rig.status[1].mid(prefix.size());
    EXPECT_NE(file, second);
    EXPECT_TRUE(file.startsWith(rig.folder.file("tickets/")));
    // Owner, group and others; the "user" flags repeat the owner's for the current user.
    const QFileDevice::Permissions mask(0x7077);
    EXPECT_EQ(QFileInfo(rig.folder.file("tickets")).permissions() & mask,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString& path : {file, second}) {
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(QFileInfo(path).permissions() & mask, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    EXPECT_TRUE(PdfText::withoutSpaces(PdfText::read(file)).contains(QString("订单号:%1").arg(id)));
    EXPECT_EQ(rig.folder.scalar("select count(*) from orders where order_id=?", {id}).toInt(), 1);
}

TEST(QtTicketPrinter, TheTicketPdfNamesTheCharactersItShowsAndIsNeverLeftCutOff)
{
    PrintingRig rig;
    TicketRig::Order order;
    order.custName = "王客户";
    order.addr = "鼓楼区内河路";
    order.lines = {{"鱼香肉丝", "少辣", Money(28), 1}, {"长寿面", QString(), Money(12), 2}};
    const int id = rig.addOrder(order);
    QtTicketPrinter paper(rig.folder.path());
    QString error;
    // writePdf returns the file path, or an empty path with error filled in.
    const QString file = paper.writePdf(rig.job({id}), TicketLayout::mm80(), &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    // Radicals (⾁ ⻥ ⻓) and traditional twins (戶 內) share these characters' glyphs.
    const QString text = PdfText::withoutSpaces(PdfText::readAsWritten(file));
    for (const char* word : {"鱼香肉丝", "少辣", "长寿面", "王客户", "鼓楼区内河路", "小计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();
    // The written text must contain none of these code points and no tab.
    for (char16_t radical : {u'\u2F81', u'\u2EE5', u'\u2ED3', u'\u6236', u'\u5167', u'\t'})
        EXPECT_FALSE(PdfText::readAsWritten(file).contains(QChar(radical))) << int(radical);

    // A program that dies while writing the ticket (here: its file size limit is reached) leaves
    // no ticket cut off, only the complete ones.
    const QString tickets = rig.folder.file("tickets");
    // The forked child writes the same ticket under a 2000-byte file size limit; crossing the
    // limit raises SIGXFSZ, whose default action ends the process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{2000, 2000};
        setrlimit(RLIMIT_FSIZE, &limit);
        QString childError;
        paper.writePdf(rig.job({id}), TicketLayout::mm80(), &childError);
        // _exit skips exit handlers and static destructors, so gtest and Qt state copied from the
        // parent are not torn down a second time; if this line runs, the signal check below fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the child died writing";
    // Only the ticket written earlier by this process may be present as a .pdf file, so a partial
    // ticket never shows up under that name.
    const QStringList pdfs = QDir(tickets).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(' ').toStdString();
    EXPECT_EQ(tickets + "/" + pdfs.first(), file);
}

TEST(QtTicketPrinter, PrinterSetUpAndPreview)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The expected values: 58 mm wide, 152.4 mm (6 inches) high, no margins, the ticket document
    // name and 5 copies.
    QtTicketPrinter::setUpPrinter(printer, TicketLayout::mm58(), 5);
    const QPageLayout page = printer.pageLayout();
    EXPECT_NEAR(page.pageSize().size(QPageSize::Millimeter).width(), 58, 0.01);
    EXPECT_NEAR(page.pageSize().size(QPageSize::Millimeter).height(), 152.4, 0.01);
    EXPECT_EQ(page.margins(QPageLayout::Millimeter), QMarginsF(0, 0, 0, 0));
    EXPECT_EQ(printer.docName(), "配送单");
    EXPECT_EQ(printer.copyCount(), 5);

    TicketRig rig;
    const int id = rig.addOrderWithLines(3);
    QtTicketPrinter paper(rig.folder.path());
    QPrinter previewPrinter(QPrinter::HighResolution);
    previewPrinter.setOutputFormat(QPrinter::PdfFormat);
    // The copy count must end up on the printer that was passed in, which is checked below.
    auto dialog = paper.makePreview(rig.job({id}), TicketLayout::mm80(), 2, &previewPrinter);
    dialog->show();
    auto* view = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(view, nullptr);
    // The wait lasts until the preview shows one page at custom zoom; zoom and maximized state are
    // checked only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->zoomMode() == QPrintPreviewWidget::CustomZoom && view->pageCount() == 1; }, 5000));
    EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    EXPECT_EQ(previewPrinter.copyCount(), 2);
    // Saving a screenshot is optional and only happens when this variable names a folder.
    if (qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS"))
        dialog->grab().save(qEnvironmentVariable("QUORVEL_SCREENSHOTS") + "/ticket-preview.png");
}

TEST(PrinterChoiceBox, OffersThePrintersAndRefusesUnusableAddresses)
{
    // The two printers come after a first entry for the system default, so there are three entries
    // and "Bar" sits at index 2.
    PrinterChoiceBox box({"Kitchen", "Bar"}, nullptr);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), "系统默认打印机"); // stored as "default"
    EXPECT_EQ(box.value(), "default");
    box.setValue("default");
    EXPECT_EQ(box.currentIndex(), 0);
    box.setValue("Bar");
    EXPECT_EQ(box.currentIndex(), 2);
    const QList<QPair<QString, bool>> typed = {
        {"  ", true}, {"tcp://192.168.1.100:9100", true}, {"/dev/usb/lp0", true}, {"tcp://", false}, {"ftp://x", false}};
    for (const auto& [text, usable] : typed) {
        box.setValue(text);
        EXPECT_EQ(box.error().isEmpty(), usable) << text.toStdString();
    }
    // An empty value maps back to the default entry.
    box.setValue("");
    EXPECT_EQ(box.value(), "default");
}

} // namespace
