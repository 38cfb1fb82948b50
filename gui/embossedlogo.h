#pragma once

#include <QString>
#include <QWidget>

namespace tarvelon {

// A word drawn three times, white, black and silver, each a pixel or two
// apart, so that it looks pressed into the window.
class EmbossedLogo : public QWidget {
    Q_OBJECT
public:
    explicit EmbossedLogo(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace tarvelon
