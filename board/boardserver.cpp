#include "board/boardserver.h"

#include "base/uierror.h"

namespace tarvelon {

struct BoardServer::State {
    Limits limits;
};

BoardServer::BoardServer(QObject* parent) : BoardServer(Limits{}, parent) {}

BoardServer::BoardServer(Limits limits, QObject* parent) : QObject(parent), state_(std::make_unique<State>())
{
    state_->limits = limits;
}

BoardServer::~BoardServer() = default;

std::optional<UiError> BoardServer::start(quint16)
{
    return UiError(QStringLiteral("Табло в сети пока недоступно."));
}

void BoardServer::stop() {}

bool BoardServer::isRunning() const
{
    return false;
}

quint16 BoardServer::port() const
{
    return 0;
}

QStringList BoardServer::addresses() const
{
    return {};
}

void BoardServer::show(const Meeting&, int) {}

} // namespace tarvelon
