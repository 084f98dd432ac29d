// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// A query box that remembers what was searched for: an editable box whose drop-down list holds
// the texts searched for in this session, the most recent first, each once.
class HistoryComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit HistoryComboBox(QWidget* parent = nullptr);

    // The box's text, trimmed.
    QString text() const;
    // Puts the box's trimmed text at the top of the history (moving it there when it is already
    // listed); an empty text is not remembered.
    void remember();

signals:
    // Enter was pressed in the box.
    void entered();
};
