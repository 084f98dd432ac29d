// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/TMsgForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Fixed notice size in pixels; Height is only the minimum, because a long message adds its extra
// height to it.
constexpr int Width = 260;
constexpr int Height = 120;
constexpr int Margin = 10;
constexpr int HeaderHeight = 32;

// A function-local static list of every live notice: the constructor appends and the destructor
// removes, so openNotices and closeAll only ever see notices that have not been destroyed.
QList<TMsgForm*>& registry()
{
    static QList<TMsgForm*> notices;
    return notices;
}

} // namespace

TMsgForm::TMsgForm(const QString& text, int kind, Clock& clock, std::function<void()> onClick,
                   std::optional<QRect> workArea)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint),
      m_clock(clock), m_onClick(std::move(onClick))
{
    setObjectName(QStringLiteral("MsgForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    registry().append(this);

    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    QString caption = QStringLiteral("来电提示");
    m_end = QColor(128, 224, 240);
    // Only Error (0) and Warning (2) change the defaults; any other kind keeps the information
    // icon, caption and cyan end colour.
    if (kind == Error) {
        icon = QStyle::SP_MessageBoxCritical;
        caption = QStringLiteral("错误");
        m_end = QColor(240, 128, 128);
    } else if (kind == Warning) {
        icon = QStyle::SP_MessageBoxWarning;
        caption = QStringLiteral("警告");
        m_end = QColor(224, 240, 128);
    }

    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(style()->standardIcon(icon).pixmap(24, 24));
    iconLabel->setGeometry(Margin, 4, 24, 24);
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("lbCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setGeometry(Margin + 30, 4, Width - 2 * Margin - 30, 24);

    m_message = new QLabel(text, this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QRect messageRect(Margin, HeaderHeight, Width - 2 * Margin, Height - HeaderHeight - Margin);
    // A long text makes the notice taller rather than being cut off.
    const int needed = m_message->heightForWidth(messageRect.width());
    // Example: the message box is 240 wide and 120 - 32 - 10 = 78 tall; if the text needs 100 at
    // that width, grow is 22 and the notice becomes 142 tall.
    const int grow = qMax(0, needed - messageRect.height());
    messageRect.setHeight(messageRect.height() + grow);
    m_message->setGeometry(messageRect);
    resize(Width, Height + grow);

    // Without a given area and without a primary screen, a fixed 800 by 600 area is used.
    m_workArea = workArea.value_or(QGuiApplication::primaryScreen()
                                       ? QGuiApplication::primaryScreen()->availableGeometry()
                                       : QRect(0, 0, 800, 600));
    // Start just below the work area, right-aligned with it.
    move(m_workArea.x() + m_workArea.width() - width(), m_workArea.y() + m_workArea.height());
    // Sliding in starts at once, before show() is called; each tick moves the notice up.
    m_timer = m_clock.startTimer(TickMs, [this] { tickIn(); });
}

TMsgForm::~TMsgForm()
{
    // The timer is stopped first so that no pending callback can reach this object after it is
    // gone.
    stopTimer();
    registry().removeOne(this);
}

// The notice has no parent: it deletes itself after sliding out, or is deleted by closeAll.
TMsgForm* TMsgForm::ShowNotice(const QString& text, int kind, Clock& clock, std::function<void()> onClick)
{
    auto* notice = new TMsgForm(text, kind, clock, std::move(onClick));
    notice->show();
    return notice;
}

QList<TMsgForm*> TMsgForm::openNotices()
{
    return registry();
}

void TMsgForm::closeAll()
{
    // Iterates over a copy, because each delete removes that notice from the registry in its
    // destructor.
    const QList<TMsgForm*> notices = registry();
    for (TMsgForm* notice : notices)
        delete notice;
}

QString TMsgForm::caption() const
{
    return m_caption->text();
}

QString TMsgForm::text() const
{
    return m_message->text();
}

void TMsgForm::stopTimer()
{
    if (m_timer) {
        m_clock.stopTimer(*m_timer);
        m_timer.reset();
    }
}

void TMsgForm::tickIn()
{
    ++m_steps;
    const int target = m_workArea.y() + m_workArea.height() - height();
    // The speed grows with the step count (steps 1 to 3 give 1 pixel, 4 gives 2, 8 gives 3), and
    // qMax stops the notice exactly at the bottom edge of the work area.
    const int top = qMax(target, y() - speedFor(m_steps));
    move(x(), top);
    if (top == target)
        startPause();
}

void TMsgForm::startPause()
{
    stopTimer();
    m_phase = Phase::Pausing;
    // With keepUntilClicked no timer is started, so the notice stays in Pausing until a click.
    if (!m_untilClicked)
        m_timer = m_clock.startTimer(PauseMs, [this] { startSlideOut(); });
}

void TMsgForm::startSlideOut()
{
    stopTimer();
    m_phase = Phase::SlidingOut;
    m_timer = m_clock.startTimer(TickMs, [this] { tickOut(); });
}

void TMsgForm::tickOut()
{
    // Counting the steps back down makes the slide out start at the speed the notice arrived with
    // and slow to 1 pixel per tick.
    m_steps = qMax(0, m_steps - 1);
    move(x(), y() + speedFor(m_steps));
    if (y() >= m_workArea.y() + m_workArea.height())
        finish();
}

// Runs from a timer callback of this object, so it defers deletion; the flag makes a second call
// do nothing.
void TMsgForm::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    stopTimer();
    hide();
    deleteLater();
}

void TMsgForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, m_end);
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(119, 119, 119));
    // Shrinking the rectangle by one keeps the right and bottom border lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TMsgForm::mousePressEvent(QMouseEvent*)
{
    if (m_finished)
        return;
    // onClick may delete this notice (closeAll, for example); self then becomes null and nothing
    // more is done. A click while sliding out does not restart the slide.
    QPointer<TMsgForm> self(this);
    if (m_onClick)
        m_onClick();
    if (self && m_phase != Phase::SlidingOut)
        startSlideOut();
}
