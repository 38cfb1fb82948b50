#pragma once

#include "base/numbertexts.h"

#include <QObject>

#include <functional>

namespace tarvelon {

// The locale's decimal separator as the tries text is read with: taken when
// created and again whenever the application hears that the locale changed.
class DecimalSeparator : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<QChar()>;

    explicit DecimalSeparator(Reader read = systemDecimalSeparator, QObject* parent = nullptr);

    QChar value() const { return value_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Reader read_;
    QChar value_;
};

} // namespace tarvelon
