// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DialHistory.h"

#include <QFrame>

class QComboBox;

// The dial pad: a panel floating in the top-right corner of its parent, with a number box that
// remembers the numbers dialled (QuickTel.txt), the ten digits, a back key and the dial button.
// A click on the panel itself (not on one of its controls) puts it away; whenever it hides, the
// number box is cleared, so a number left unfinished never prefixes the next one.
class DialPad : public QFrame
{
    Q_OBJECT
public:
    explicit DialPad(QWidget* parent);
    // Saves the history to the file it was loaded from.
    ~DialPad() override;

    // Reads the history from `path` (where it is saved again when the pad goes).
    void loadHistory(const QString& path);
    void setHistoryPath(const QString& path) { m_historyPath = path; }
    const DialHistory& history() const { return m_history; }

    // Shows the pad in its parent's top-right corner, the number box focused.
    void popUp();
    QString number() const;

signals:
    // A number of two or more characters to dial; the pad has put it into the history and hides.
    void dialRequested(const QString& number);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dial();
    void placeInCorner();

    QComboBox* m_number = nullptr;
    DialHistory m_history;
    QString m_historyPath;
};
