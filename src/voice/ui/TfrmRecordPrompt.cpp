// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/TfrmRecordPrompt.h"

#include "common/PrivateFiles.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "voice/PromptLibrary.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

// True when Qt Multimedia lists at least one audio input device.
bool TfrmRecordPrompt::hasMicrophone()
{
    return !QMediaDevices::audioInputs().isEmpty();
}

TfrmRecordPrompt::TfrmRecordPrompt(const QString& dataFolder, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRecordPrompt"));
    setWindowTitle(QStringLiteral("录制声音"));
    const QString promptFolder = QDir(dataFolder).filePath(QString::fromLatin1(PromptLibrary::FolderName));
    // A failure here is not reported on the spot: the temporary folder below then cannot be
    // created, and btStartClick checks for that.
    PrivateFiles::makeFolder(promptFolder, nullptr);
    // QTemporaryDir fills in the XXXXXX part with a unique name. The folder is removed with its
    // contents when m_folder is destroyed.
    m_folder = std::make_unique<QTemporaryDir>(QDir(promptFolder).filePath(QStringLiteral(".recording-XXXXXX")));

    m_input = new QAudioInput(this);
    m_recorder = new QMediaRecorder(this);
    // Input and recorder are joined through the capture session; record() has a source only once
    // both are set.
    m_session.setAudioInput(m_input);
    m_session.setRecorder(m_recorder);
    QMediaFormat format(QMediaFormat::Wave);
    format.setAudioCodec(QMediaFormat::AudioCodec::Wave);
    // Mono wave at 8000 Hz. The header comment ties this rate to the lines.
    m_recorder->setMediaFormat(format);
    m_recorder->setAudioChannelCount(1);
    m_recorder->setAudioSampleRate(8000);
    m_recorder->setQuality(QMediaRecorder::HighQuality);
    // The back-end finishes the file after stop() returns: it is taken once the recorder says so.
    connect(m_recorder, &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState state) {
        // The path is taken only in StoppedState, when the file is non-empty and its permissions
        // could be restricted. Otherwise m_file stays as btStartClick cleared it. showState runs
        // on every state change to keep the buttons and label current.
        const QString written = m_recorder->actualLocation().toLocalFile();
        if (state == QMediaRecorder::StoppedState && QFileInfo(written).size() > 0 &&
            PrivateFiles::restrictPath(written, nullptr))
            m_file = written;
        showState();
    });
    // An error is only shown here; the state-change handler still decides whether a file was kept.
    connect(m_recorder, &QMediaRecorder::errorOccurred, this, [this](QMediaRecorder::Error, const QString& text) {
        Prompter::instance().message(this, QStringLiteral("错误"), QStringLiteral("录音失败：") + text,
                                     QMessageBox::Warning);
    });

    edTitle = new QLineEdit(this);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    edTitle->setMaxLength(50);
    lbState = new QLabel(this);
    lbState->setObjectName(QStringLiteral("lbState"));
    btStart = namedButton(this, "btStartRecord", QStringLiteral("开始录音"));
    btStop = namedButton(this, "btStopRecord", QStringLiteral("停止录音"));
    // With auto-default off, pressing Enter in the title field does not start or stop recording.
    for (QPushButton* b : {btStart, btStop})
        b->setAutoDefault(false);
    auto* recordRow = new QHBoxLayout;
    recordRow->addWidget(btStart);
    recordRow->addWidget(btStop);
    recordRow->addWidget(lbState, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件标题"), edTitle);
    form->addRow(QStringLiteral("声音"), recordRow);
    const DialogButtons buttons = okCancelButtons(this, QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    connect(btStart, &QPushButton::clicked, this, &TfrmRecordPrompt::btStartClick);
    connect(btStop, &QPushButton::clicked, this, &TfrmRecordPrompt::btStopClick);
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmRecordPrompt::btOkClick);
    showState();
    resize(420, sizeHint().height());
}

TfrmRecordPrompt::~TfrmRecordPrompt()
{
    // Stops any recording before the members are destroyed, the temporary folder holding the file
    // among them.
    m_recorder->stop();
}

QString TfrmRecordPrompt::title() const
{
    return edTitle->text().trimmed();
}

QString TfrmRecordPrompt::recordedFile() const
{
    // The path is reported only while stopped, so a recording in progress never hands out a
    // half-written file.
    return m_recorder->recorderState() == QMediaRecorder::StoppedState ? m_file : QString();
}

void TfrmRecordPrompt::btStartClick()
{
    // The folder is invalid when it could not be created inside the prompt folder.
    if (!m_folder->isValid()) {
        Prompter::instance().message(this, QStringLiteral("错误"), QStringLiteral("无法创建录音文件"),
                                     QMessageBox::Warning);
        return;
    }
    // Every recording writes the same prompt.wav, so a new take replaces the last one. Clearing
    // m_file first means a failed take leaves no file.
    m_file.clear();
    m_recorder->setOutputLocation(QUrl::fromLocalFile(m_folder->filePath(QStringLiteral("prompt.wav"))));
    m_recorder->record();
}

void TfrmRecordPrompt::btStopClick()
{
    m_recorder->stop();
}

void TfrmRecordPrompt::btOkClick()
{
    QString why;
    // The checks run in order: still recording, then nothing recorded, then the library's rules
    // for the title and file. Only the first problem found is shown.
    if (m_recorder->recorderState() != QMediaRecorder::StoppedState)
        why = QStringLiteral("请先停止录音");
    else if (recordedFile().isEmpty())
        why = QStringLiteral("请先录制声音");
    else
        why = PromptLibrary::inputProblem(title(), recordedFile());
    if (!why.isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("提示"), why, QMessageBox::Warning);
        return;
    }
    accept();
}

void TfrmRecordPrompt::showState()
{
    const bool recording = m_recorder->recorderState() == QMediaRecorder::RecordingState;
    btStart->setEnabled(!recording);
    btStop->setEnabled(recording);
    // The label shows recording, done, or not yet recorded, depending on the recorder state and
    // whether a file was kept.
    lbState->setText(recording ? QStringLiteral("正在录音...")
                               : (m_file.isEmpty() ? QStringLiteral("尚未录音") : QStringLiteral("录音完成")));
}
