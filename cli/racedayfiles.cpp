#include "cli/racedayfiles.h"

std::optional<QString> writeRaceDayFiles(const RaceDayOptions& options, const tarvelon::GridParams& params,
                                         const tarvelon::HeatTable& grid)
{
    (void)options;
    (void)params;
    (void)grid;
    return std::nullopt;
}
