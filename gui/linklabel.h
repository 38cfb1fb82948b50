#pragma once

#include <QLabel>

namespace tarvelon {

// A label that acts like a link: a click, or Space or Enter while it has
// the focus, emits clicked().
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tarvelon
