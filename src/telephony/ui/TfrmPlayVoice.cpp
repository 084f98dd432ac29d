// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/TfrmPlayVoice.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "telephony/CallRecordings.h"
#include "telephony/ui/QtMediaPlayer.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// The position slider: a track with a knob that follows the playback and can be dragged, and a
// track that can be clicked.
class PositionBar : public QWidget
{
public:
    // The knob's width in pixels. The track starts and ends half a knob in from each edge, so the
    // knob's centre can reach both ends of the track.
    static constexpr int KnobWidth = 12;

    // `changed` runs after every left press and every finished drag, so the window can redraw its
    // labels. The bar holds a reference to `playback`, so the playback must outlive it.
    PositionBar(RecordingPlayback& playback, std::function<void()> changed, QWidget* parent)
        : QWidget(parent), m_playback(playback), m_changed(std::move(changed))
    {
        setObjectName(QStringLiteral("tbPosition"));
        setMinimumHeight(18);
        setMinimumWidth(120);
    }
    // How far the knob's left edge can travel, kept at 1 or more even when the bar is narrower
    // than the knob. For example, a width of 130 gives a span of 118.
    int span() const { return std::max(1, width() - KnobWidth); }
    // During a drag the knob follows the mouse through m_dragLeft and not the playback position,
    // so timer ticks cannot pull it back under the cursor.
    int knobLeft() const { return m_playback.isDragging() ? m_dragLeft : m_playback.knobOffset(span()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int mid = height() / 2;
        // A 4-pixel track centred vertically, running from half a knob in at the left to half a
        // knob in at the right.
        p.fillRect(QRect(KnobWidth / 2, mid - 2, width() - KnobWidth, 4), palette().mid());
        const QRect knob(knobLeft(), 1, KnobWidth, height() - 2);
        // The knob is drawn in the highlight colour only while a file is open.
        p.fillRect(knob, m_playback.isOpen() ? palette().highlight() : palette().button());
        p.setPen(palette().dark().color());
        p.drawRect(knob.adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the left button acts, and nothing happens while the playback is Closed.
        if (event->button() != Qt::LeftButton || m_playback.state() == RecordingPlayback::Closed)
            return;
        const int x = int(event->position().x());
        const int left = knobLeft();
        // A press on the knob starts a drag. m_anchor keeps where the knob was grabbed, so the
        // knob does not jump to put its left edge under the cursor.
        if (x >= left && x < left + KnobWidth) {
            m_dragLeft = left;
            m_anchor = x - left;
            m_playback.beginDrag();
        } else if (x >= KnobWidth / 2 && x <= width() - KnobWidth / 2) {
            m_playback.seekTo(m_playback.framesAt(x - KnobWidth / 2, span()));
        }
        // Runs even when the press hit neither the knob nor the track.
        m_changed();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_playback.isDragging())
            return;
        // The knob's left edge stays between 0 and span while it is dragged.
        m_dragLeft = std::clamp(int(event->position().x()) - m_anchor, 0, span());
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_playback.isDragging())
            return;
        // The seek happens only on release, to the frame under the knob's left edge. Moves during
        // the drag only repaint.
        m_playback.endDrag(m_playback.framesAt(m_dragLeft, span()));
        m_changed();
    }

private:
    RecordingPlayback& m_playback;
    std::function<void()> m_changed;
    int m_dragLeft = 0;
    int m_anchor = 0;
};

namespace {

// Empty until setPlayerFactory() is called. shared() reads it only when it creates a new player.
TfrmPlayVoice::PlayerFactory& playerFactory()
{
    static TfrmPlayVoice::PlayerFactory factory;
    return factory;
}

// The QPointer becomes null if the player is deleted, for example together with its parent window.
// shared() then builds a fresh one.
QPointer<TfrmPlayVoice>& sharedPlayer()
{
    static QPointer<TfrmPlayVoice> player;
    return player;
}

} // namespace

// m_playback is bound to *m_player. This works because m_player is declared first and so is
// initialised first. The window is a tool window that stays on top and is never modal.
TfrmPlayVoice::TfrmPlayVoice(std::unique_ptr<MediaPlayer> player, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_player(std::move(player)), m_playback(*m_player)
{
    setObjectName(QStringLiteral("frmPlayVoice"));
    setWindowTitle(QStringLiteral("录音播放器"));
    setModal(false);
    // Messages from the playback become message boxes. Warnings are captioned "警告"; other messages
    // use the application's display name.
    m_playback.setNotify([this](const QString& text, bool warning) {
        Prompter::instance().message(
            this, warning ? QStringLiteral("警告") : QGuiApplication::applicationDisplayName(), text,
            warning ? QMessageBox::Warning : QMessageBox::Information);
    });
    buildUi();
    // The timer must exist before refreshDisplay(), which starts or stops it. That is why it is
    // made after buildUi() and before the first refresh.
    m_timer = new QTimer(this);
    m_timer->setInterval(RecordingPlayback::TimerMs);
    connect(m_timer, &QTimer::timeout, this, &TfrmPlayVoice::timerTick);
    refreshDisplay();
}

TfrmPlayVoice::~TfrmPlayVoice()
{
    // Stops the sound before the media player that m_playback uses is destroyed.
    m_playback.stop();
}

void TfrmPlayVoice::setPlayerFactory(PlayerFactory factory)
{
    playerFactory() = std::move(factory);
}

TfrmPlayVoice* TfrmPlayVoice::shared(QWidget* mainWindow)
{
    QPointer<TfrmPlayVoice>& player = sharedPlayer();
    // Only the first call, or the first call after the window was deleted, creates a window. Later
    // calls ignore `mainWindow`.
    if (!player) {
        std::unique_ptr<MediaPlayer> media =
            playerFactory() ? playerFactory()()
                            : std::unique_ptr<MediaPlayer>(std::make_unique<QtMediaPlayer>());
        // The parent is `mainWindow`'s top-level window, or no parent when `mainWindow` is null.
        player = new TfrmPlayVoice(std::move(media), mainWindow ? mainWindow->window() : nullptr);
    }
    return player;
}

void TfrmPlayVoice::buildUi()
{
    auto* buttons = new QHBoxLayout;
    QPushButton* play = namedButton(this, "btPlay", QStringLiteral("播放/重新播放"));
    m_pause = namedButton(this, "btPause", QStringLiteral("暂停/继续"));
    m_pause->setCheckable(true);
    QPushButton* stop = namedButton(this, "btStop", QStringLiteral("停止"));
    QPushButton* back = namedButton(this, "btBack", QStringLiteral("后退"));
    QPushButton* forward = namedButton(this, "btForward", QStringLiteral("快进"));
    // setAutoDefault(false) keeps Enter in the dialog from pressing one of the transport buttons.
    for (QPushButton* b : {play, m_pause, stop, back, forward}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(play, &QPushButton::clicked, this, &TfrmPlayVoice::btPlayClick);
    connect(m_pause, &QPushButton::clicked, this, &TfrmPlayVoice::btPauseClick);
    connect(stop, &QPushButton::clicked, this, &TfrmPlayVoice::btStopClick);
    connect(back, &QPushButton::clicked, this, &TfrmPlayVoice::btBackClick);
    connect(forward, &QPushButton::clicked, this, &TfrmPlayVoice::btForwardClick);

    m_bar = new PositionBar(
        m_playback, [this] { refreshDisplay(); }, this);
    auto* scale = new QHBoxLayout;
    // Six scale labels with equal stretches between them, so they spread across the width under
    // the track. refreshDisplay() pins the first one to 00:00.
    for (int i = 0; i < 6; ++i) {
        m_scale[i] = new QLabel(QStringLiteral("00:00"), this);
        m_scale[i]->setObjectName(QStringLiteral("lbScale%1").arg(i));
        if (i > 0)
            scale->addStretch(1);
        scale->addWidget(m_scale[i]);
    }

    m_time = new QLabel(QStringLiteral("00:00:00"), this);
    m_time->setObjectName(QStringLiteral("lbTime"));
    m_time->setToolTip(QStringLiteral("播放时间"));
    // Right-clicking the time label offers elapsed or remaining time. The action group makes the
    // two choices exclusive.
    m_time->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* modes = new QActionGroup(this);
    for (const auto& [text, mode] :
         {std::pair{QStringLiteral("播放时间"), RecordingPlayback::TimeMode::Elapsed},
          std::pair{QStringLiteral("剩余时间"), RecordingPlayback::TimeMode::Remaining}}) {
        QAction* a = modes->addAction(text);
        a->setCheckable(true);
        a->setChecked(mode == RecordingPlayback::TimeMode::Elapsed);
        connect(a, &QAction::triggered, this, [this, text, mode] {
            m_playback.setTimeMode(mode);
            m_time->setToolTip(text);
            refreshDisplay();
        });
        m_time->addAction(a);
    }

    // The volume runs from 0 to 100 and starts at the playback's current volume. Each change goes
    // straight to the playback.
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setObjectName(QStringLiteral("tbVolume"));
    m_volume->setRange(0, 100);
    m_volume->setValue(m_playback.volume());
    m_volume->setMaximumWidth(90);
    m_volume->setToolTip(QStringLiteral("音量"));
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) { m_playback.setVolume(v); });
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(m_time);
    timeRow->addStretch(1);
    timeRow->addWidget(new QLabel(QStringLiteral("音量"), this));
    timeRow->addWidget(m_volume);

    // A read-only table of two columns, key and value, filled through addInfo().
    m_info = new QTableWidget(0, 2, this);
    m_info->setObjectName(QStringLiteral("vgInfo"));
    m_info->horizontalHeader()->hide();
    m_info->verticalHeader()->hide();
    m_info->horizontalHeader()->setStretchLastSection(true);
    m_info->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_info->setColumnWidth(0, 90);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_bar);
    layout->addLayout(scale);
    layout->addLayout(timeRow);
    layout->addWidget(m_info, 1);
    setMinimumSize(402, 138);
    resize(470, 330);
}

void TfrmPlayVoice::clearInfo()
{
    m_info->setRowCount(0);
}

void TfrmPlayVoice::addInfo(const QString& key, const QString& value)
{
    // Each pair is appended as a new last row.
    const int row = m_info->rowCount();
    m_info->insertRow(row);
    m_info->setItem(row, 0, new QTableWidgetItem(key));
    m_info->setItem(row, 1, new QTableWidgetItem(value));
}

QList<QPair<QString, QString>> TfrmPlayVoice::infoRows() const
{
    QList<QPair<QString, QString>> rows;
    for (int r = 0; r < m_info->rowCount(); ++r)
        rows << qMakePair(m_info->item(r, 0)->text(), m_info->item(r, 1)->text());
    return rows;
}

void TfrmPlayVoice::showAndPlay()
{
    // The window is brought to the front before btPlayClick() restarts the file.
    show();
    raise();
    activateWindow();
    btPlayClick();
}

void TfrmPlayVoice::btPlayClick()
{
    m_playback.play();
    refreshDisplay();
}

void TfrmPlayVoice::btPauseClick()
{
    m_playback.pauseOrResume();
    refreshDisplay();
}

void TfrmPlayVoice::btStopClick()
{
    m_playback.stop();
    refreshDisplay();
}

void TfrmPlayVoice::btForwardClick()
{
    m_playback.stepForward();
    refreshDisplay();
}

void TfrmPlayVoice::btBackClick()
{
    m_playback.stepBack();
    refreshDisplay();
}

void TfrmPlayVoice::timerTick()
{
    m_playback.tick();
    refreshDisplay();
}

void TfrmPlayVoice::refreshDisplay()
{
    setWindowTitle(m_playback.caption());
    m_time->setText(m_playback.timeText());
    const QStringList labels = m_playback.scaleLabels();
    m_scale[0]->setText(QStringLiteral("00:00"));
    // scaleLabels() supplies the other five labels. If it returns fewer than five, value() leaves
    // the missing labels empty.
    for (int i = 0; i < 5; ++i)
        m_scale[i + 1]->setText(labels.value(i));
    m_pause->setChecked(m_playback.state() == RecordingPlayback::Paused);
    // The timer runs only while the playback asks for it. start() is skipped when the timer is
    // already active, because calling it again would restart the interval on every refresh.
    if (m_playback.timerRunning() && !m_timer->isActive())
        m_timer->start();
    else if (!m_playback.timerRunning())
        m_timer->stop();
    // Repaints the bar so the knob matches the new position.
    m_bar->update();
}

QString TfrmPlayVoice::timeLabelText() const
{
    return m_time->text();
}

QStringList TfrmPlayVoice::scaleTexts() const
{
    QStringList texts;
    for (QLabel* l : m_scale)
        texts << l->text();
    return texts;
}

void TfrmPlayVoice::closeEvent(QCloseEvent* event)
{
    // Closing stops the playback, and the refresh then stops the timer. Ignoring the event keeps
    // the window alive, so shared() keeps returning this same window.
    m_playback.stop();
    refreshDisplay();
    hide();
    event->ignore(); // kept for the next recording
}

void playCallRecording(QWidget* parent, const QString& dataFolder, const CallLogRow& call)
{
    // An empty result means no playable file was found. The player is then left untouched.
    const std::optional<QString> file = CallRecordings::playableFile(dataFolder, call.rec_file);
    if (!file) {
        Prompter::instance().message(parent, QStringLiteral("提示"),
                                     QStringLiteral("录音文件不存在,或已损坏"), QMessageBox::Warning);
        return;
    }
    // The rows from the previous recording are cleared before this call's rows are added.
    TfrmPlayVoice* player = TfrmPlayVoice::shared(parent);
    player->clearInfo();
    for (const auto& [key, value] : CallRecordings::infoRows(call))
        player->addInfo(key, value);
    player->setFilePath(*file);
    player->showAndPlay();
}

void openCallRecording(QWidget* parent, const QSqlDatabase& db, const QString& dataFolder, int callId)
{
    QString error;
    const std::optional<CallLogRow> call = CallRecordings::loadCall(db, callId, &error);
    // A row that loads but has if_record other than 1 counts as having no recording. Any error
    // text from loadCall is shown as critical; otherwise the missing-recording warning appears.
    if (!call || call->if_record != 1) {
        if (!error.isEmpty())
            Prompter::instance().message(parent, QStringLiteral("错误"), error, QMessageBox::Critical);
        else
            Prompter::instance().message(parent, QStringLiteral("提示"),
                                         QStringLiteral("录音文件不存在,或已损坏"), QMessageBox::Warning);
        return;
    }
    playCallRecording(parent, dataFolder, *call);
}
