/*
 * Sends one GET per address, all at once, and emits finished when the last reply is in. The number
 * in round_ ties each reply to the start() that sent it.
 */
#include "board/addresscheck.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tarvelon {

AddressCheck::AddressCheck(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this))
{
    // A proxy would answer for an address phones cannot reach.
    network_->setProxy(QNetworkProxy::NoProxy);
}

AddressCheck::~AddressCheck() = default;

void AddressCheck::start(const std::vector<QUrl>& boards)
{
    const int round = ++round_;
    answered_.assign(boards.size(), false);
    waiting_ = static_cast<int>(boards.size());
    // With no replies to count down, finished is emitted here, before start() returns.
    if (boards.empty()) {
        emit finished(answered_);
        return;
    }
    for (std::size_t i = 0; i < boards.size(); ++i) {
        QNetworkRequest request(boards[i].resolved(QUrl(QStringLiteral("api/board"))));
        request.setTransferTimeout(TimeoutMs);
        // A redirect is not followed: its own status is not 200, so the address counts as silent.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = network_->get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply, round, i] {
            reply->deleteLater();
            // A dropped round's requests still finish, and their index may lie outside the new
            // answered_.
            if (round != round_)
                return;
            answered_[i] = reply->error() == QNetworkReply::NoError &&
                           reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
            if (--waiting_ == 0)
                emit finished(answered_);
        });
    }
}

} // namespace tarvelon
