// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// Puts a new program file in the place of the running one, in a folder its user may write. The
// new file waits beside the program as program + ".new"; the program in use is kept as
// program + ".old" (the next start removes both). At every moment, a kill or a power cut
// included, the program's own path holds a whole program, the old or the new one: the old file
// is kept by a second link, and the new file takes the path in one atomic rename.
class ProgramSwap
{
public:
    enum class Step
    {
        OldKept,    // program + ".old" holds the program in use
        NewInPlace, // the new file has been renamed onto the program's path
    };
    enum class Outcome
    {
        Swapped,
        Unchanged, // the program in use is still in place (put back if it had gone)
    };

    explicit ProgramSwap(QString programPath);

    QString programPath() const { return m_program; }
    QString newPath() const { return m_program + QStringLiteral(".new"); }
    QString previousPath() const { return m_program + QStringLiteral(".old"); }

    // Swaps the finished, verified file at newPath() in. On Unchanged the new file is removed and
    // *error says why.
    Outcome swap(QString* error);

    // Removes what an update left beside the program; true when nothing is left.
    bool removeLeftovers() const;

    // Called after each step (tests stop the process there).
    void setStepHook(std::function<void(Step)> hook) { m_stepHook = std::move(hook); }

private:
    bool keepOld(QString* error) const;
    void step(Step s) const;

    QString m_program;
    std::function<void(Step)> m_stepHook;
};
