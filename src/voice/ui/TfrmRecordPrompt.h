// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QMediaCaptureSession>
#include <memory>

class QAudioInput;
class QLabel;
class QLineEdit;
class QMediaRecorder;
class QPushButton;
class QTemporaryDir;

// " 录制声音": records a prompt from the computer's microphone into a wave file, which the editor
// then adds like a chosen file (converted to the lines' 8 kHz on the way). The recording lies in
// a private temporary folder of the data folder and goes with the dialog.
class TfrmRecordPrompt : public QDialog
{
    Q_OBJECT
public:
    // Whether the computer has a sound input to record from.
    static bool hasMicrophone();

    TfrmRecordPrompt(const QString& dataFolder, QWidget* parent = nullptr);
    ~TfrmRecordPrompt() override;

    QString title() const;
    // The finished recording; empty before one was made.
    QString recordedFile() const;

    void btStartClick();
    void btStopClick();
    void btOkClick();

private:
    void showState();

    std::unique_ptr<QTemporaryDir> m_folder;
    QMediaCaptureSession m_session;
    QAudioInput* m_input = nullptr;
    QMediaRecorder* m_recorder = nullptr;
    QString m_file;
    QLineEdit* edTitle = nullptr;
    QLabel* lbState = nullptr;
    QPushButton* btStart = nullptr;
    QPushButton* btStop = nullptr;
};
