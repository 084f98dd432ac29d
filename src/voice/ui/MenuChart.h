// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "voice/VoiceMenuTree.h"

#include <QGraphicsView>
#include <QHash>
#include <QSet>

class QGraphicsRectItem;

// The flow chart of the voice menu: the welcome node first, and the children of every node the
// user expanded (a double click) to its right, joined to it by arrows (MenuChartLayout places
// them). It reads the tree as it is expanded and draws again after every edit.
class MenuChart : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr int DefaultZoom = 100;
    static constexpr int ZoomStep = 20;
    static constexpr int MaxZoom = 490;
    static constexpr int MinZoom = 20;

    explicit MenuChart(VoiceMenuTree& tree, QWidget* parent = nullptr);
    ~MenuChart() override;

    // Forgets what was expanded and shows the welcome node alone.
    void reload();
    // Reads the children of `leadId` and draws them (again).
    void expand(int leadId);
    bool isExpanded(int leadId) const { return m_expanded.contains(leadId); }
    // Reads the node again after it changed and draws the chart again.
    void nodeChanged(int leadId);
    // Takes the node out of the chart after it was deleted.
    void nodeRemoved(int leadId);

    // The selected node; empty when none is.
    std::optional<int> selectedNode() const;
    void selectNode(int leadId);
    // The ids and labels drawn, and where, for the tests and the screens.
    QList<int> drawnNodes() const { return m_items.keys(); }
    QString labelOf(int leadId) const;
    QPointF positionOf(int leadId) const;

    int zoom() const { return m_zoom; }
    void zoomIn();
    void zoomOut();
    void zoomToFit();

signals:
    void selectionChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void draw();
    // Draws the selected node and the expanded ones apart from the others.
    void restyle();
    void applyZoom();
    std::optional<int> nodeAt(const QPoint& viewPos) const;

    VoiceMenuTree& m_tree;
    QHash<int, SpeechLeadRow> m_nodes;
    QHash<int, QList<int>> m_children; // of the expanded nodes, in key order
    QSet<int> m_expanded;
    QHash<int, QGraphicsRectItem*> m_items;
    int m_zoom = DefaultZoom;
};
