#pragma once

#include "engine/planning/pairmeetings.h"

#include <QChart>
#include <QList>
#include <QString>

class QGraphicsSimpleTextItem;
class QPainter;

namespace tarvelon {

// Who met whom: a square of participants by participants, each pair's cell
// shaded by how many heats they share, lighter for fewer, with the number in
// it. The shades differ in lightness, not only in hue, so a black-and-white
// print tells them apart; the legend names them ("2 встречи").
class MeetingMatrixChart : public QChart {
    Q_OBJECT
public:
    explicit MeetingMatrixChart(const PairMeetings& meetings);

    // The numbers in the cells, placed on the plot area at every layout;
    // row-major over the pairs p1 != p2.
    const QList<QGraphicsSimpleTextItem*>& numbers() const { return numbers_; }
    int peoples() const { return peoples_; }

private:
    void placeNumbers();

    int peoples_ = 0;
    QList<QGraphicsSimpleTextItem*> numbers_;
    QList<QPointF> numberCells_; // (column, row) of each number
};

// "Кто с кем встречался: повторов — 13, пропусков — 6".
QString meetingMatrixTitle(const PairMeetings& meetings);

// "0 встреч", "1 встреча", "2 встречи".
QString meetingsText(int count);

// The matrix page of a printed report.
void paintMeetingMatrix(QPainter& painter, const PairMeetings& meetings, const QRectF& body);

} // namespace tarvelon
