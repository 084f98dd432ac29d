// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/MenuChart.h"

#include "voice/MenuChartLayout.h"

#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>

namespace {

// These are the size of a node box in scene units and the length of an arrow head.
constexpr double NodeWidth = 130;
constexpr double NodeHeight = 50;
constexpr double ArrowSize = 7;

// The arrow from the right side of `from` to the left side of `to`.
void drawArrow(QGraphicsScene* scene, const QPointF& from, const QPointF& to)
{
    // The arrow runs from the middle of the right edge to the middle of the left edge: across to
    // halfway, then vertically, then across again. From (0,0) to (200,100) it goes (130,25) →
    // (165,25) → (165,125) → (200,125).
    const QPointF start = from + QPointF(NodeWidth, NodeHeight / 2);
    const QPointF end = to + QPointF(0, NodeHeight / 2);
    const QPointF bend(start.x() + (end.x() - start.x()) / 2, start.y());
    const QPointF corner(bend.x(), end.y());
    const QPen pen(QColor(0x40, 0x60, 0x90), 1.2);
    scene->addLine(QLineF(start, bend), pen);
    scene->addLine(QLineF(bend, corner), pen);
    scene->addLine(QLineF(corner, end), pen);
    // A triangle with its tip on `end` and its base ArrowSize back, 3.5 either side of the line.
    const QPolygonF head{end, end - QPointF(ArrowSize, ArrowSize / 2), end - QPointF(ArrowSize, -ArrowSize / 2)};
    scene->addPolygon(head, pen, QBrush(pen.color()));
}

} // namespace

MenuChart::MenuChart(VoiceMenuTree& tree, QWidget* parent) : QGraphicsView(parent), m_tree(tree)
{
    setObjectName(QStringLiteral("fcChart"));
    setScene(new QGraphicsScene(this));
    setRenderHint(QPainter::Antialiasing);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setDragMode(QGraphicsView::NoDrag);
    setToolTip(QStringLiteral("提示: 双击展开子节点"));
    connect(scene(), &QGraphicsScene::selectionChanged, this, [this] {
        // The node is restyled before the signal goes out, so listeners already see the new
        // highlight.
        restyle();
        emit selectionChanged();
    });
    reload();
}

MenuChart::~MenuChart()
{
    // The scene goes after this view and clears its selection on the way.
    scene()->disconnect(this);
}

void MenuChart::reload()
{
    // Every expansion is dropped. If the welcome node cannot be read, the chart is drawn empty.
    m_nodes.clear();
    m_children.clear();
    m_expanded.clear();
    if (const std::optional<SpeechLeadRow> welcome = m_tree.node(ReservedLead::Welcome))
        m_nodes.insert(welcome->lead_id, *welcome);
    draw();
}

void MenuChart::expand(int leadId)
{
    // Nodes not in the chart are ignored. Expanding a node again reads its children afresh and
    // replaces their list, which also puts them back in key order.
    if (!m_nodes.contains(leadId))
        return;
    QList<int> ids;
    for (const SpeechLeadRow& child : m_tree.children(leadId)) {
        m_nodes.insert(child.lead_id, child);
        ids.append(child.lead_id);
    }
    m_children.insert(leadId, ids);
    m_expanded.insert(leadId);
    draw();
}

void MenuChart::nodeChanged(int leadId)
{
    if (const std::optional<SpeechLeadRow> node = m_tree.node(leadId)) {
        // Only a node the chart already held can count as having a changed key.
        const bool keyChanged = m_nodes.contains(leadId) && m_nodes.value(leadId).press_key != node->press_key;
        m_nodes.insert(leadId, *node);
        // A new key may move the node among its siblings.
        if (keyChanged && m_expanded.contains(node->parent_lead_id)) {
            const std::optional<int> selected = selectedNode();
            expand(node->parent_lead_id);
            if (selected)
                selectNode(*selected);
            return;
        }
    }
    // The node cannot be read, its key is the same, or its parent is not expanded: the chart is
    // redrawn with the stored rows, keeping the selection.
    const std::optional<int> selected = selectedNode();
    draw();
    if (selected)
        selectNode(*selected);
}

void MenuChart::nodeRemoved(int leadId)
{
    // For an id not in the chart, take() returns a default row, whose parent is
    // ReservedLead::TopLevel.
    const SpeechLeadRow node = m_nodes.take(leadId);
    m_expanded.remove(leadId);
    m_children.remove(leadId);
    if (m_children.contains(node.parent_lead_id))
        m_children[node.parent_lead_id].removeAll(leadId);
    draw();
}

std::optional<int> MenuChart::selectedNode() const
{
    // Returns the first selected item found, in hash order.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it.value()->isSelected())
            return it.key();
    return std::nullopt;
}

void MenuChart::selectNode(int leadId)
{
    // Clearing emits the scene's selectionChanged, so listeners hear of it even when `leadId` is
    // not drawn and nothing ends up selected.
    scene()->clearSelection();
    if (QGraphicsRectItem* item = m_items.value(leadId)) {
        item->setSelected(true);
        ensureVisible(item);
    }
}

QString MenuChart::labelOf(int leadId) const
{
    return m_nodes.contains(leadId) ? VoiceMenuTree::label(m_nodes.value(leadId)) : QString();
}

QPointF MenuChart::positionOf(int leadId) const
{
    const QGraphicsRectItem* item = m_items.value(leadId);
    return item ? item->pos() : QPointF();
}

void MenuChart::draw()
{
    // The item pointers are dropped before scene()->clear() deletes the items, so `m_items` never
    // holds deleted ones.
    m_items.clear();
    scene()->clear();
    // Children whose parent is no longer drawn (a branch collapsed by a reload) are left out.
    const QHash<int, QPointF> at = MenuChartLayout::place(ReservedLead::Welcome, m_children);
    for (auto it = at.cbegin(); it != at.cend(); ++it) {
        // A placed id that has no row in `m_nodes` gets no box.
        if (!m_nodes.contains(it.key()))
            continue;
        const SpeechLeadRow& node = m_nodes[it.key()];
        auto* item = scene()->addRect(0, 0, NodeWidth, NodeHeight);
        item->setPos(it.value());
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        // The id stored under key 0 is what nodeAt() reads back to map a click to its node.
        item->setData(0, node.lead_id);
        item->setToolTip(QStringLiteral("提示: 双击展开子节点"));
        auto* text = new QGraphicsSimpleTextItem(VoiceMenuTree::label(node), item);
        QFont font = this->font();
        font.setBold(node.lead_id == ReservedLead::Welcome);
        text->setFont(font);
        const QRectF bounds = text->boundingRect();
        // The label is centred in the box from its own bounding size.
        text->setPos((NodeWidth - bounds.width()) / 2, (NodeHeight - bounds.height()) / 2);
        m_items.insert(node.lead_id, item);
    }
    // An arrow is drawn only when both its ends were drawn.
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        for (int child : it.value())
            if (m_items.contains(it.key()) && m_items.contains(child))
                drawArrow(scene(), at.value(it.key()), at.value(child));
    // New boxes have no pen or fill of their own yet, so restyle gives them the expanded or plain
    // look.
    restyle();
    // A 10-unit margin is added so the outer boxes do not touch the view's edge.
    scene()->setSceneRect(scene()->itemsBoundingRect().adjusted(-10, -10, 10, 10));
}

void MenuChart::restyle()
{
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        QGraphicsRectItem* item = it.value();
        const bool selected = item->isSelected();
        // The selected box gets an orange 2.5 pen and a pale yellow fill. Expanded boxes get a
        // pale blue fill, and all others white.
        item->setPen(selected ? QPen(QColor(0xd0, 0x70, 0x10), 2.5) : QPen(QColor(0x40, 0x60, 0x90), 1.2));
        item->setBrush(selected                         ? QColor(0xff, 0xf4, 0xd6)
                       : m_expanded.contains(it.key()) ? QColor(0xe6, 0xef, 0xfa)
                                                       : QColor(Qt::white));
    }
}

void MenuChart::applyZoom()
{
    // The zoom is a percentage: 120 scales by 1.2.
    setTransform(QTransform::fromScale(m_zoom / 100.0, m_zoom / 100.0));
}

void MenuChart::zoomIn()
{
    // Starting from 100 in steps of 20, the largest reachable zoom is 480, since 500 would pass
    // MaxZoom. The transform is applied again even when the zoom stays the same.
    if (m_zoom + ZoomStep <= MaxZoom)
        m_zoom += ZoomStep;
    applyZoom();
}

void MenuChart::zoomOut()
{
    // 20 is reached and kept, since 20 − 20 falls below MinZoom.
    if (m_zoom - ZoomStep >= MinZoom)
        m_zoom -= ZoomStep;
    applyZoom();
}

// The view goes back to 100%; the chart is not scaled to fit the view.
void MenuChart::zoomToFit()
{
    m_zoom = DefaultZoom;
    applyZoom();
}

std::optional<int> MenuChart::nodeAt(const QPoint& viewPos) const
{
    // A hit on a label is walked up to its box, whose data(0) carries the id. Arrows carry no data
    // and are passed over.
    for (QGraphicsItem* item : items(viewPos)) {
        while (item->parentItem())
            item = item->parentItem();
        if (item->data(0).isValid())
            return item->data(0).toInt();
    }
    return std::nullopt;
}

void MenuChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    const std::optional<int> id = nodeAt(event->position().toPoint());
    // Only a drawn node that is not yet expanded reacts. The event is always accepted, so the base
    // class handler is not called.
    if (id && m_nodes.contains(*id) && !m_expanded.contains(*id)) {
        expand(*id);
        selectNode(*id);
    }
    event->accept();
}
