#pragma once

#include <QObject>
#include <QUrl>

#include <vector>

class QNetworkAccessManager;

namespace tarvelon {

// Asks the board's own JSON through each of its addresses, as a phone would,
// each at most once and briefly: an address answers when the board does.
class AddressCheck : public QObject {
    Q_OBJECT
public:
    explicit AddressCheck(QObject* parent = nullptr);
    ~AddressCheck() override;

    // `boards` are the board's pages ("http://ip:port/"); a check under way is dropped.
    void start(const std::vector<QUrl>& boards);
    bool isRunning() const { return waiting_ > 0; }

    static constexpr int TimeoutMs = 3000;

signals:
    // Whether each of the boards answered, in the order given.
    void finished(const std::vector<bool>& answered);

private:
    QNetworkAccessManager* network_;
    std::vector<bool> answered_;
    int waiting_ = 0;
    int round_ = 0;
};

} // namespace tarvelon
