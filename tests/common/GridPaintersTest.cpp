// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/GridPainters.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace GridLook;

TEST(GridPainters, ColoursAreWrittenBlueGreenRed)
{
    EXPECT_EQ(fromBgr(PaleBlue), QColor(0xc4, 0xdd, 0xff));
    EXPECT_EQ(fromBgr(BorderBlue), QColor(0xa6, 0xca, 0xf0));
    EXPECT_EQ(fromBgr(0x0000ff), QColor(Qt::red));
    EXPECT_FALSE(fromBgr(NoSecondColour).isValid());
}

// bandColor moves each channel from a towards b by band/64 of the gap and rounds to the nearest
// integer. Band 0 is a itself, band 63 stops one step short of b, and equal colours stay the same
// at any band.
TEST(GridPainters, BandColourStepsEachChannelAndRoundsToTheNearest)
{
    struct Case
    {
        QColor a, b;
        int band;
        QColor expected;
    };
    const QColor white(255, 255, 255);
    const QColor pale = fromBgr(PaleBlue);
    const Case cases[] = {
        {white, pale, 0, white},
        // 255 + 63·(196 − 255)/64 = 196.92 → 197; 255 + 63·(221 − 255)/64 = 221.53 → 222
        {white, pale, 63, QColor(197, 222, 255)},
        // 255 − 32·59/64 = 225.5 and 255 − 32·34/64 = 238: halves go up
        {white, pale, 32, QColor(226, 238, 255)},
        {QColor(0, 0, 0), QColor(255, 64, 1), 1, QColor(4, 1, 0)}, // 3.98, 1, 0.016
        {QColor(10, 20, 30), QColor(10, 20, 30), 40, QColor(10, 20, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bandColor(c.a, c.b, c.band), c.expected)
            << c.band << " " << c.expected.name().toStdString();
}

TEST(GridPainters, GradientRunsFromTheFirstBandToTheLastInsideTheRectangle)
{
    // The image is two pixels wider and twelve taller than the painted rectangle and black
    // everywhere else, so any paint that spills past the rectangle's edges shows against the
    // black.
    QImage image(12, 140, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // The rectangle spans x 1 to 10 and y 2 to 129, which is 128 rows for 64 bands. Band 0
        // therefore starts on row 2 and band 63 ends on row 129.
        paintGradient(painter, QRect(1, 2, 10, 128), QColor(Qt::white), fromBgr(PaleBlue));
    }
    EXPECT_EQ(QColor(image.pixel(5, 2)), QColor(Qt::white));       // band 0
    EXPECT_EQ(QColor(image.pixel(5, 129)), QColor(197, 222, 255)); // band 63, the bottom row
    EXPECT_EQ(QColor(image.pixel(5, 130)), QColor(Qt::black)) << "the taller last band stays inside";
    // Columns 0 and 11 lie just left and right of the rectangle and must stay black.
    EXPECT_EQ(QColor(image.pixel(0, 60)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(11, 60)), QColor(Qt::black));

    // No second colour: a solid fill of the first.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        paintGradient(painter, QRect(1, 2, 10, 128), fromBgr(PaleBlue), fromBgr(NoSecondColour));
    }
    EXPECT_EQ(QColor(image.pixel(5, 2)), fromBgr(PaleBlue));
    EXPECT_EQ(QColor(image.pixel(5, 129)), fromBgr(PaleBlue));
}

TEST(GridPainters, ApplyGridLookKeepsTheHeaderSettingsMadeBefore)
{
    QStandardItemModel model(3, 2);
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->setStretchLastSection(true);
    view.horizontalHeader()->setSortIndicatorShown(true);
    view.verticalHeader()->setDefaultSectionSize(31);
    view.setCurrentIndex(model.index(1, 0));

    // applyGridLook installs its own header classes, as the casts below check, so the settings
    // made on the stock headers above must be carried across for the later checks to pass.
    applyGridLook(&view);

    EXPECT_TRUE(qobject_cast<GridHeaderView*>(view.horizontalHeader()));
    EXPECT_TRUE(qobject_cast<GridRowIndicator*>(view.verticalHeader()));
    EXPECT_TRUE(view.horizontalHeader()->stretchLastSection());
    EXPECT_TRUE(view.horizontalHeader()->sectionsClickable()) << "clicking a column header must still sort";
    EXPECT_TRUE(view.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(view.rowHeight(0), 31);
    // The indicator follows the view's current row through the shared selection model.
    EXPECT_EQ(view.verticalHeader()->selectionModel(), view.selectionModel());
    EXPECT_EQ(view.verticalHeader()->selectionModel()->currentIndex().row(), 1);
}

// What the grid look paints: pale blue row indicator cells with the arrow on the current row
// only, and below the last row the white-to-pale-blue gradient instead of the plain base colour.
TEST(GridPainters, RowsGetTheIndicatorColoursAndTheEmptyAreaTheGradient)
{
    QStandardItemModel model(3, 2);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(24);
    applyGridLook(&view);
    // Here the current index is set after applyGridLook, the reverse of the test above. The
    // indicator must therefore also follow changes made later through the shared selection model.
    view.setCurrentIndex(model.index(1, 0));
    view.resize(300, 260);
    // show() lays the view out, so that the header geometry and viewport size used below are real
    // before grab() renders the view.
    view.show();
    const QImage shot = view.grab().toImage();

    const QHeaderView* rows = view.verticalHeader();
    // Samples the grabbed image at the centre of one row's indicator cell. It maps from
    // header-viewport coordinates to view coordinates because the shot covers the whole view.
    const auto indicatorCentre = [&](int row) {
        const QPoint inHeader(rows->width() / 2, rows->sectionViewportPosition(row) + rows->sectionSize(row) / 2);
        return QColor(shot.pixel(rows->viewport()->mapTo(&view, inHeader)));
    };
    const QColor arrow = rows->palette().color(QPalette::ButtonText);
    EXPECT_EQ(indicatorCentre(0), fromBgr(PaleBlue));
    EXPECT_EQ(indicatorCentre(1), arrow);
    EXPECT_EQ(indicatorCentre(2), fromBgr(PaleBlue));

    // The last pixel row of the viewport lies below every row: the gradient's last band.
    const QWidget* viewport = view.viewport();
    const QPoint bottom = viewport->mapTo(&view, QPoint(viewport->width() / 2, viewport->height() - 1));
    // Three rows of 24 pixels end 72 pixels down, far above the bottom of a view 260 pixels high,
    // so this pixel can only come from the gradient.
    EXPECT_EQ(QColor(shot.pixel(bottom)), bandColor(QColor(Qt::white), fromBgr(PaleBlue), 63));
}
