// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "voice/PromptLibrary.h"
#include "voice/VoiceMenuTree.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

// The node editor of the voice menu ("新增语音导航配置" / "修改语音导航配置"): name, key, type,
// the prompt that announces the node and, for an information node, what it plays. OK hands the
// node to `store`, which answers empty when it was stored or the Chinese reason; the dialog
// stays open on a reason so that the user can put it right.
class TfrmNewLead : public QDialog
{
    Q_OBJECT
public:
    using Store = std::function<QString(const SpeechLeadRow& node)>;

    TfrmNewLead(const QString& caption, const SpeechLeadRow& node, const QList<PromptFileRow>& files, Store store,
                QWidget* parent = nullptr);

    SpeechLeadRow node() const;
    void btOkClick();

private:
    void showContentForType();

    SpeechLeadRow m_node;
    Store m_store;
    QLineEdit* edName = nullptr;
    QComboBox* edKey = nullptr;
    QComboBox* edType = nullptr;
    QComboBox* edFile = nullptr;
    QLabel* lbContent = nullptr;
    QComboBox* edContent = nullptr;
    QLineEdit* edPartNo = nullptr;
};
