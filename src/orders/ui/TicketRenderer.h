// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <vector>

class QPaintDevice;
class QPagedPaintDevice;
class QPainter;
struct Ticket;
struct TicketJob;
struct TicketLayout;

// Draws delivery tickets on any paint device (printer, PDF, image) from the figures of one
// template. Every ticket starts on a fresh page unless it fits wholly in what is left of the
// current one; a ticket longer than a page continues on the next at a row boundary, so no text
// is ever cut. Texts that are too wide for their place wrap within it.
class TicketRenderer
{
public:
    static constexpr const char* FontFamily = "Noto Sans CJK SC";

    explicit TicketRenderer(const TicketLayout& layout);

    // Begins a painter on `device`, draws every ticket of `job` and ends it. Returns the number
    // of pages drawn; 0 when the device cannot be painted on. A device that has no pages gets
    // the tickets one below the other.
    int render(const TicketJob& job, QPaintDevice* device) const;
    // The same on a painter that is already active on `device`.
    int render(const TicketJob& job, QPainter& painter, QPaintDevice* device) const;

    // The height one ticket takes on `device`, in mm.
    double ticketHeightMm(const TicketJob& job, const Ticket& ticket, QPaintDevice* device) const;

    static QFont font(double pointSize, bool bold = false);

private:
    // One piece of a ticket that is never split over two pages. `draw` measures when given no
    // painter and draws as well when given one; either way it returns its height in mm.
    struct Block
    {
        double heightMm = 0;
        std::function<double(QPainter*, double topMm)> draw;
    };
    class Context;

    std::vector<Block> blocks(const TicketJob& job, const Ticket& ticket, const Context& c) const;

    const TicketLayout& m_layout;
};
