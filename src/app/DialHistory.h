// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The dial pad's number history, most recent first, kept in QuickTel.txt (GBK, one number a
// line) between runs.
class DialHistory
{
public:
    static constexpr int MaxSaved = 20;

    static QString fileName();

    // Reads the file when it exists; a missing file gives an empty history. Blank lines are
    // skipped; a file with bytes that are not GBK gives the numbers before them.
    void load(const QString& path);
    // Cuts the history to its MaxSaved most recent numbers and, when it is not empty, writes it
    // (mode 0600). A number GBK cannot hold is left out of the file. False with the reason for the
    // user in *error when the file could not be written.
    bool save(const QString& path, QString* error = nullptr);

    // A number about to be dialled goes to the top: moved there when it is already in the list
    // (exact comparison), inserted otherwise.
    void use(const QString& number);

    const QStringList& numbers() const { return m_numbers; }

private:
    QStringList m_numbers;
};
