/*
 * Builds the finals from the heat standings, takes their results and joins both into the placing
 * of the whole meeting. seedFinals cuts the standings into fields and plans their heats, and
 * setFinals stores that plan in the meeting. storeFinalResult then records the results, and in a
 * ladder moveUpFrom carries the best of a completed final into the one above. finalPlacing reads
 * the finals from the top down, then adds the ranked participants whom no final placed. The shared
 * state is meeting.finals, where index 0 is final A; a refused call leaves it as it was.
 */
#include "engine/day/finals.h"

#include "engine/day/meeting.h"
#include "engine/planning/report.h"

#include <algorithm>
#include <set>

namespace tarvelon {

namespace {

// Upper limit for setup.moveUp, where 0 means no ladder. The refusal in setupProblem spells the
// range out in words, so the two have to change together.
constexpr std::int32_t MaxMoveUp = 2;

// Joins with commas and "и" before the last number: {3, 5, 8} gives "3, 5 и 8", {3, 5} gives "3 и
// 5", and an empty list gives an empty string.
std::string numberList(const std::vector<std::int32_t>& numbers)
{
    std::string list;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            list += (i + 1 == numbers.size()) ? " и " : ", ";
        list += std::to_string(numbers[i]);
    }
    return list;
}

// One stored result in any final is enough for seedFinals and deleteFinals to refuse, because both
// would discard it.
bool anyResult(const Finals& finals)
{
    return std::any_of(finals.heats.begin(), finals.heats.end(), [](const FinalHeat& h) { return h.result.has_value(); });
}

// Tells whether a final has begun: one of its heats with a result is enough, unlike finalComplete,
// which wants them all.
bool finalHasResult(const Finals& finals, std::int32_t final)
{
    return std::any_of(finals.heats.begin(), finals.heats.end(),
                       [&](const FinalHeat& h) { return h.final == final && h.result; });
}

// A final without heats counts as not complete, so nobody is moved up from it.
bool finalComplete(const Finals& finals, std::int32_t final)
{
    bool any = false;
    for (const FinalHeat& h : finals.heats) {
        if (h.final != final)
            continue;
        any = true;
        if (!h.result)
            return false;
    }
    return any;
}

// A repeatable draw, the same on every machine: the standard distributions are not.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        // The unsigned arithmetic wraps on overflow, and the result relies on that. Changing a
        // constant, a shift or the number of calls changes which cars a given drawSeed deals out.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

struct Seeded {
    int participant = 0;
    int place = 0;
    bool shared = false;
};

// Who the heat standings can seed: those ranked who stayed, in standing order.
std::vector<Seeded> seedingPool(const Meeting& meeting)
{
    std::vector<Seeded> pool;
    for (const StandingsRow& row : computeStandings(standingsInputOf(meeting)).rows) {
        // Places are kept as the standings gave them, so they may have gaps where somebody left:
        // 1, 2, 4 is possible.
        if (row.placing == Placing::Ranked && !row.left)
            pool.push_back({row.participant, row.place, row.shared});
    }
    return pool;
}

// Comparing the places as well as the flags matters: two separate ties are both flagged as shared,
// and a row whose tie partner left still has the flag but ties with nobody in the pool.
bool samePlace(const Seeded& a, const Seeded& b)
{
    return a.shared && b.shared && a.place == b.place;
}

// Used for a new setup in seedFinals and for stored finals in checkFinals, so both obey the same
// limits.
std::optional<Failure> setupProblem(const Meeting& meeting, const FinalsSetup& setup)
{
    if (setup.finals < 1 || setup.finals > MaxFinals)
        return refusal("Финалов может быть от 1 до " + std::to_string(MaxFinals) + ".");
    if (setup.moveUp < 0 || setup.moveUp > MaxMoveUp)
        return refusal("В лесенке из финала в финал выходят 1 или 2 лучших.");
    if (setup.moveUp > 0 && setup.finals < 2)
        return refusal("Лесенке нужны хотя бы два финала.");
    // Leaves at least one seat to seed after the kept ones: with 3 cars, moveUp 2 leaves one seat
    // and moveUp 3 would leave none.
    if (setup.moveUp >= meeting.cars)
        return refusal("В лесенке выходящих в финал выше должно быть меньше, чем машин (" +
                       std::to_string(meeting.cars) + ").");
    return std::nullopt;
}

// The seats of a heat of a final: slot s (seeded first, then the kept seats)
// drives car (s + round - 1) mod M in a series, which makes the series a Latin
// square; a one-heat final seats the slots by `carOfSlot`.
std::vector<std::int32_t> seatsOfRound(const FinalField& field, std::int32_t cars, std::int32_t round,
                                       const std::vector<std::int32_t>& carOfSlot)
{
    // The index is the car minus one and 0 marks an empty seat. Only the seeded are placed here,
    // so the kept seats stay 0 until moveUpFrom fills them.
    std::vector<std::int32_t> seats(static_cast<std::size_t>(cars), 0);
    for (std::size_t s = 0; s < field.seeded.size(); ++s) {
        // With 4 cars, slot 1 takes car indexes 1, 2, 3 and 0 in rounds 1 to 4, so it meets each
        // car once. The field must not have more seeded than there are cars.
        const std::int32_t car = carOfSlot.empty()
                                     ? static_cast<std::int32_t>((s + static_cast<std::size_t>(round) - 1) % cars)
                                     : carOfSlot[s];
        seats[static_cast<std::size_t>(car)] = field.seeded[s];
    }
    return seats;
}

std::vector<FinalHeat> planHeats(const std::vector<FinalField>& fields, const FinalsSetup& setup, std::int32_t cars)
{
    const auto count = static_cast<std::int32_t>(fields.size());
    // A series needs as many rounds as cars for each slot to drive each car once.
    const std::int32_t rounds = setup.series ? cars : 1;
    std::vector<std::vector<FinalHeat>> byFinal(fields.size());
    for (std::int32_t f = 0; f < count; ++f) {
        std::vector<std::int32_t> carOfSlot;
        // An empty carOfSlot tells seatsOfRound to rotate the cars. Without a series and without a
        // draw, slot i gets car i + 1, so the best seeded starts in car 1.
        if (!setup.series) {
            for (std::int32_t c = 0; c < cars; ++c)
                carOfSlot.push_back(c);
            if (setup.carChoice == CarChoice::Draw) {
                // Each final draws from its own starting state, so its cars do not depend on how
                // many numbers another final used: drawSeed 5 starts final A from 320 and final B
                // from 321.
                Draw draw(static_cast<std::uint64_t>(setup.drawSeed) * 64 + static_cast<std::uint64_t>(f));
                // Shuffles from the last slot down, swapping each with one of the first i slots,
                // itself included. std::shuffle would not do, since its outcome differs between
                // libraries.
                for (std::size_t i = carOfSlot.size(); i > 1; --i)
                    std::swap(carOfSlot[i - 1], carOfSlot[draw.next() % i]);
            }
        }
        for (std::int32_t r = 1; r <= rounds; ++r)
            byFinal[static_cast<std::size_t>(f)].push_back(
                {f, r, seatsOfRound(fields[static_cast<std::size_t>(f)], cars, r, carOfSlot), std::nullopt});
    }
    // The lowest final runs first: in the ladder its best move up. Mains in a
    // series take turns, so nobody drives two heats in a row.
    std::vector<FinalHeat> heats;
    // The order of this list is the order of running, and storeFinalResult counts its heat numbers
    // along it. With two finals in a series of 3 heats, the ladder gives B1 B2 B3 A1 A2 A3;
    // without a ladder it is B1 A1 B2 A2 B3 A3.
    if (setup.moveUp > 0 || !setup.series) {
        for (std::int32_t f = count - 1; f >= 0; --f)
            for (FinalHeat& h : byFinal[static_cast<std::size_t>(f)])
                heats.push_back(std::move(h));
    } else {
        for (std::int32_t r = 0; r < rounds; ++r)
            for (std::int32_t f = count - 1; f >= 0; --f)
                heats.push_back(std::move(byFinal[static_cast<std::size_t>(f)][static_cast<std::size_t>(r)]));
    }
    return heats;
}

// Those a final places: its seeded and those who moved up into it, less those
// who moved on up from it.
std::vector<std::int32_t> placedBy(const Finals& finals, std::int32_t final)
{
    const FinalField& field = finals.fields[static_cast<std::size_t>(final)];
    std::vector<std::int32_t> members = field.seeded;
    members.insert(members.end(), field.movedUp.begin(), field.movedUp.end());
    // The movers are listed in the final above, not in this one. If B has 5, 6 and 7 and 5 is in
    // A's movedUp, B places only 6 and 7, and 5 gets a place from A alone.
    if (final > 0) {
        const auto& up = finals.fields[static_cast<std::size_t>(final) - 1].movedUp;
        std::erase_if(members, [&](std::int32_t p) { return std::find(up.begin(), up.end(), p) != up.end(); });
    }
    return members;
}

// True as well for a row with no cells, since all_of accepts an empty range.
bool drewNoStart(const StandingsRow& row)
{
    return std::all_of(row.cells.begin(), row.cells.end(),
                       [](const HeatCell& c) { return c.mark == Mark::DidNotStart; });
}

// The final's finishers in its standing order (rows of the standings it was
// made from), then those who did not start.
struct FinalOrder {
    // These point into the Standings given to finalOrder, so the caller has to keep that object
    // alive while it uses the order.
    std::vector<const StandingsRow*> started;
    std::vector<std::int32_t> notStarted;
};

FinalOrder finalOrder(const Standings& standings, const std::vector<std::int32_t>& members)
{
    FinalOrder order;
    auto isMember = [&](std::int32_t p) { return std::find(members.begin(), members.end(), p) != members.end(); };
    for (const StandingsRow& row : standings.rows) {
        if (!isMember(row.participant))
            continue;
        if (row.placing == Placing::Ranked && !drewNoStart(row))
            order.started.push_back(&row);
    }
    // Takes the members who are not in `started`, in the order of `members`. This covers those
    // marked as not starting in all their heats and also those whose row is missing or not ranked.
    for (const std::int32_t p : members) {
        if (std::none_of(order.started.begin(), order.started.end(),
                         [&](const StandingsRow* r) { return r->participant == p; }))
            order.notStarted.push_back(p);
    }
    return order;
}

// Fills the seats the final above keeps with the best of `final`, once it is complete.
void moveUpFrom(Meeting& meeting, std::int32_t final)
{
    Finals& finals = meeting.finals;
    if (finals.setup.moveUp == 0 || final < 1)
        return;
    FinalField& above = finals.fields[static_cast<std::size_t>(final) - 1];
    // Undoes an earlier move first, so the function can run again after a result of the lower
    // final is corrected; otherwise the former movers would keep their seats.
    for (FinalHeat& h : finals.heats) {
        if (h.final != final - 1)
            continue;
        for (std::int32_t& seat : h.seats)
            if (std::find(above.movedUp.begin(), above.movedUp.end(), seat) != above.movedUp.end())
                seat = 0;
    }
    // The order matters on both sides. The loop above needs this list to find the seats to empty,
    // and placedBy below leaves out whoever is still on it, so a repeated pick would pass over the
    // earlier movers.
    above.movedUp.clear();
    // Until the lower final is complete, the final above has no movers, and storeFinalResult
    // refuses its results while kept seats are open.
    if (!finalComplete(finals, final))
        return;
    const Standings standings = finalStandings(meeting, final);
    const FinalOrder order = finalOrder(standings, placedBy(finals, final));
    // Only `started` is read, so somebody who did not start is not moved up even if a kept seat
    // remains open.
    for (const StandingsRow* row : order.started) {
        if (static_cast<std::int32_t>(above.movedUp.size()) == above.keptSeats)
            break;
        above.movedUp.push_back(row->participant);
    }
    const std::size_t seeded = above.seeded.size();
    for (FinalHeat& h : finals.heats) {
        if (h.final != final - 1)
            continue;
        std::size_t next = 0;
        for (std::size_t j = 0; j < above.movedUp.size(); ++j) {
            std::size_t car = 0;
            // Movers take the slots after the seeded and follow the same rotation as seatsOfRound.
            // With 4 cars and 3 seeded, the single mover is slot 3 and drives car index 3 in round
            // 1 and 0 in round 2. Both formulas have to stay alike, or two drivers would get one
            // car.
            if (finals.setup.series) {
                car = (seeded + j + static_cast<std::size_t>(h.round) - 1) % h.seats.size();
            } else {
                // In a one-heat final the free cars may be anywhere after a draw or a swap, so the
                // movers, best first, take them in ascending order. `next` steps past the car just
                // given.
                while (next < h.seats.size() && h.seats[next] != 0)
                    ++next;
                car = next++;
            }
            if (car < h.seats.size())
                h.seats[car] = above.movedUp[j];
        }
    }
}

} // namespace

std::string finalLetter(std::int32_t final)
{
    // A number out of range is clamped to the nearest letter, so -1 gives "A".
    return std::string(1, static_cast<char>('A' + std::clamp(final, 0, MaxFinals - 1)));
}

std::string finalName(std::int32_t final)
{
    return "Финал " + finalLetter(final);
}

std::string finalHeatName(const Finals& finals, const FinalHeat& heat)
{
    if (!finals.setup.series)
        return finalName(heat.final);
    return finalName(heat.final) + ", заезд " + std::to_string(heat.round);
}

// Walks the seeding pool with `cursor`, cutting off one final's worth at a time, and does not
// touch the meeting. When a tie crosses a cut and cannot be settled, it returns a CutRunOff with
// the tied participants; calling again with enough of them in setup.chosenAtCut gets past that
// cut.
std::variant<Finals, CutRunOff, Failure> seedFinals(const Meeting& meeting, const FinalsSetup& setup)
{
    if (anyResult(meeting.finals))
        return refusal("У финалов уже есть результаты: формат и посев изменить нельзя.");
    if (auto failure = setupProblem(meeting, setup))
        return *failure;
    // The size is tested first because a results list shorter than the heat count also means
    // missing results.
    for (int h = 1; h <= meeting.heatCount(); ++h) {
        if (static_cast<std::size_t>(h) > meeting.results.size() || !meeting.results[h - 1])
            return refusal("Финалы строятся после всех заездов: у заезда " + std::to_string(h) +
                           " нет результата.");
    }
    std::vector<Seeded> pool = seedingPool(meeting);
    if (pool.empty())
        return refusal("В финалы некого посеять: ни у кого нет результата.");

    const std::int32_t cars = meeting.cars;
    Finals finals;
    finals.setup = setup;
    std::size_t cursor = 0;
    // Stops early when the pool runs out, so there may be fewer fields than asked for: 5
    // participants on 4 cars with 3 finals and no ladder give A four, B one and no C.
    for (std::int32_t f = 0; f < setup.finals && cursor < pool.size(); ++f) {
        FinalField field;
        field.keptSeats = f + 1 < setup.finals ? setup.moveUp : 0;
        // `end` is one past the last seeded of this final. With 4 cars and 1 kept seat it lies
        // three after the cursor, or at the end of the pool if that comes first.
        std::size_t end = std::min(pool.size(), cursor + static_cast<std::size_t>(cars - field.keptSeats));
        // Only a tie between the last one in and the first one out needs settling; ties wholly
        // inside a final do no harm.
        if (end < pool.size() && samePlace(pool[end - 1], pool[end])) {
            std::size_t begin = end - 1;
            // Does not go back past the cursor, because tied participants before it already have a
            // seat in a higher final.
            while (begin > cursor && samePlace(pool[begin - 1], pool[end]))
                --begin;
            std::size_t after = end;
            while (after < pool.size() && samePlace(pool[after], pool[end - 1]))
                ++after;
            // The number of tied participants left outside. With 4 cars, 1 kept seat and places 1,
            // 2, 3, 3, the cut falls after the third, so one is over; it takes the kept seat, and
            // all four are seeded.
            const auto over = static_cast<std::int32_t>(after - end);
            if (over <= field.keptSeats) {
                // A seat kept for the ladder takes the whole tie: one fewer moves up.
                field.keptSeats -= over;
                end = after;
            } else {
                std::vector<std::int32_t> tied;
                for (std::size_t i = begin; i < after; ++i)
                    tied.push_back(pool[i].participant);
                // A tie may span several cuts: the choices are read in their
                // order, the first ones for this final, the rest for the next.
                std::vector<std::int32_t> chosen;
                // Picks from outside this tie are passed over, since the one list serves all the
                // cuts.
                for (const std::int32_t pick : setup.chosenAtCut) {
                    if (std::find(tied.begin(), tied.end(), pick) != tied.end())
                        chosen.push_back(pick);
                }
                const auto seats = static_cast<std::int32_t>(end - begin);
                // Surplus picks are not lost: with one seat here and picks 7 and 4, 7 goes in now
                // and 4 is read again at the next cut.
                if (static_cast<std::int32_t>(chosen.size()) > seats)
                    chosen.resize(static_cast<std::size_t>(seats));
                if (static_cast<std::int32_t>(chosen.size()) != seats) {
                    return CutRunOff{f, seats, tied,
                                     "Место " + std::to_string(pool[begin].place) + " делят участники " +
                                         numberList(tied) + ", а мест в финале " + finalLetter(f) +
                                         " для них: " + std::to_string(seats) +
                                         ". Выберите, кто едет в финале " + finalLetter(f) + "."};
                }
                // The chosen go in first; the rest open the next final.
                std::stable_partition(pool.begin() + static_cast<std::ptrdiff_t>(begin),
                                      pool.begin() + static_cast<std::ptrdiff_t>(after), [&](const Seeded& s) {
                                          // The partition is stable, so the picked and the rest
                                          // each keep their standing order, whatever order the
                                          // picks came in.
                                          return std::find(chosen.begin(), chosen.end(), s.participant)
                                                 != chosen.end();
                                      });
            }
        }
        for (std::size_t i = cursor; i < end; ++i)
            field.seeded.push_back(pool[i].participant);
        cursor = end;
        finals.fields.push_back(std::move(field));
    }
    // A last final nobody comes up from keeps no seats.
    finals.fields.back().keptSeats = 0;
    finals.heats = planHeats(finals.fields, setup, cars);
    return finals;
}

// For a caller that cannot offer a choice: a tie at a cut becomes a refusal with its message. The
// meeting is written only after both other outcomes are ruled out, so std::get cannot throw here.
std::optional<Failure> setFinals(Meeting& meeting, const FinalsSetup& setup)
{
    auto seeded = seedFinals(meeting, setup);
    if (auto* failure = std::get_if<Failure>(&seeded))
        return *failure;
    if (auto* runOff = std::get_if<CutRunOff>(&seeded))
        return refusal(runOff->message);
    meeting.finals = std::move(std::get<Finals>(seeded));
    return std::nullopt;
}

std::optional<Failure> deleteFinals(Meeting& meeting)
{
    if (anyResult(meeting.finals))
        return refusal("У финалов уже есть результаты: удалить их нельзя.");
    meeting.finals = Finals{};
    return std::nullopt;
}

// Checks everything first, then stores the result and refreshes the movers of the final above.
// `heat` counts from 1 along finals.heats, across all finals. An existing result may be replaced
// as long as the checks pass.
std::optional<Failure> storeFinalResult(Meeting& meeting, std::int32_t heat, const HeatResult& result)
{
    Finals& finals = meeting.finals;
    const auto count = static_cast<std::int32_t>(finals.heats.size());
    if (finals.empty())
        return refusal("Финалов нет: сначала постройте их.");
    if (heat < 1 || heat > count)
        return refusal("Финального заезда " + std::to_string(heat) + " нет: финальных заездов " +
                       std::to_string(count) + ".");
    FinalHeat& target = finals.heats[static_cast<std::size_t>(heat) - 1];
    const std::int32_t f = target.final;
    const FinalField& field = finals.fields[static_cast<std::size_t>(f)];
    // In a ladder, a final cannot be run while seats kept for movers are open, because its field
    // is not yet known.
    if (static_cast<std::int32_t>(field.movedUp.size()) < field.keptSeats)
        return refusal(finalName(f) + " ждет лучших из финала " + finalLetter(f + 1) +
                       ": сначала введите результаты финала " + finalLetter(f + 1) + ".");
    // Once the final above has a result, another result here could change who should have been in
    // it. Sending the same result again is still accepted.
    if (finals.setup.moveUp > 0 && f > 0 && finalHasResult(finals, f - 1) && target.result != result)
        return refusal("Результат финала " + finalLetter(f) + " уже не изменить: финал " + finalLetter(f - 1) +
                       ", куда из него вышли лучшие, уже начался.");
    if (auto failure = resultFitProblem(target.seats, result, "финала " + finalLetter(f)))
        return failure;
    target.result = result;
    moveUpFrom(meeting, f);
    return std::nullopt;
}

// Gives a copy as it stood before any result: the movers' seats are empty again and the results
// are gone, while the seeded, the kept seats and the car choices remain. The seats must be cleared
// before `movers`, which is what finds them.
Finals finalsPlanOf(const Finals& finals)
{
    Finals plan = finals;
    for (std::size_t f = 0; f < plan.fields.size(); ++f) {
        auto& movers = plan.fields[f].movedUp;
        for (FinalHeat& h : plan.heats) {
            if (h.final != static_cast<std::int32_t>(f))
                continue;
            for (std::int32_t& seat : h.seats)
                if (std::find(movers.begin(), movers.end(), seat) != movers.end())
                    seat = 0;
        }
        movers.clear();
    }
    for (FinalHeat& h : plan.heats)
        h.result.reset();
    return plan;
}

// Works out the movers again from the stored results, from the lowest final up. The order is
// needed because those who come from C into B take part in B, so they must be seated before B's
// best are picked for A.
void settleMoveUps(Meeting& meeting)
{
    for (auto f = static_cast<std::int32_t>(meeting.finals.fields.size()) - 1; f >= 1; --f)
        moveUpFrom(meeting, f);
}

// An unknown heat number gives empty seats. `previous` points into the meeting, so it holds only
// while the meeting's finals are not changed.
HeatSeats finalHeatSeatsOf(const Meeting& meeting, std::int32_t heat)
{
    HeatSeats seats;
    const auto& heats = meeting.finals.heats;
    if (heat < 1 || heat > static_cast<std::int32_t>(heats.size()))
        return seats;
    const FinalHeat& target = heats[static_cast<std::size_t>(heat) - 1];
    seats.seats.assign(target.seats.begin(), target.seats.end());
    // Looks for the nearest earlier heat of the same final, stepping over the other finals: in B1
    // A1 B2 the heat before B2 is B1. The search ends there even if that heat has no result,
    // leaving `previous` unset.
    for (std::int32_t h = heat - 1; h >= 1; --h) {
        const FinalHeat& before = heats[static_cast<std::size_t>(h) - 1];
        if (before.final == target.final) {
            if (before.result) {
                seats.previous = &*before.result;
                seats.previousHeat = h;
            }
            break;
        }
    }
    return seats;
}

std::optional<Failure> chooseCar(Meeting& meeting, std::int32_t final, std::int32_t participant, std::int32_t car)
{
    Finals& finals = meeting.finals;
    if (final < 0 || final >= static_cast<std::int32_t>(finals.fields.size()))
        return refusal("Такого финала нет.");
    if (finals.setup.series)
        return refusal("В серии каждый финалист едет на каждой машине: выбирать нечего.");
    for (FinalHeat& h : finals.heats) {
        if (h.final != final)
            continue;
        if (h.result)
            return refusal(finalName(final) + " уже проведен: машины не поменять.");
        if (car < 1 || car > static_cast<std::int32_t>(h.seats.size()))
            return refusal("Машины " + std::to_string(car) + " нет: машин " + std::to_string(h.seats.size()) + ".");
        const auto at = std::find(h.seats.begin(), h.seats.end(), participant);
        // Participant 0 has to be refused separately, since find would match it with an empty
        // seat.
        if (participant < 1 || at == h.seats.end())
            return refusal("Участника " + std::to_string(participant) + " нет в финале " + finalLetter(final) + ".");
        // A swap keeps one driver per car: in seats 4, 0, 9, moving 9 to car 1 gives 9, 0, 4. An
        // empty target seat simply changes places too.
        std::iter_swap(at, h.seats.begin() + (car - 1));
    }
    return std::nullopt;
}

Standings finalStandings(const Meeting& meeting, std::int32_t final)
{
    StandingsInput input;
    // Seats hold the meeting's participant numbers, so the count is the whole meeting's and not
    // the field's; finalOrder picks the members out of the rows.
    input.peoples = meeting.peoples;
    input.cars = meeting.cars;
    // A final is the sum of its heats: no result of it is left out.
    input.rules = meeting.rules;
    input.rules.drop = 0;
    for (const FinalHeat& h : meeting.finals.heats) {
        if (h.final != final)
            continue;
        input.heats.emplace_back(h.seats.begin(), h.seats.end());
        input.results.push_back(h.result);
    }
    return computeStandings(input);
}

// Appends rows from the best place down: each final from A, then the ranked participants whom no
// final placed. Places are numbered afresh along this list, so the places in the standings serve
// only to tell who is tied.
std::vector<FinalPlacingRow> finalPlacing(const Meeting& meeting)
{
    const Standings heats = computeStandings(standingsInputOf(meeting));
    std::vector<FinalPlacingRow> rows;
    // `group` tells rows that share a place: equal and non-negative.
    std::vector<long> groups;
    auto add = [&](std::int32_t participant, std::int32_t final, long group, bool didNotStart) {
        FinalPlacingRow row;
        row.participant = participant;
        row.final = final;
        row.didNotStart = didNotStart;
        // Only the row just before is compared, so tied rows have to be added one after another.
        // Groups -1, 7, 7, -1 give places 1, 2, 2, 4.
        const bool withAbove = group >= 0 && !groups.empty() && groups.back() == group;
        row.place = withAbove ? rows.back().place : static_cast<std::int32_t>(rows.size()) + 1;
        if (withAbove) {
            row.shared = true;
            rows.back().shared = true;
        }
        rows.push_back(row);
        groups.push_back(group);
    };
    long nextGroup = 0;
    std::set<std::int32_t> placed;
    const Finals& finals = meeting.finals;
    for (std::int32_t f = 0; f < static_cast<std::int32_t>(finals.fields.size()); ++f) {
        const std::vector<std::int32_t> members = placedBy(finals, f);
        placed.insert(members.begin(), members.end());
        // A final not yet begun lists its members in field order with separate places, because
        // nothing has ranked or tied them.
        if (!finalHasResult(finals, f)) {
            for (const std::int32_t p : members)
                add(p, f, -1, false);
            continue;
        }
        const Standings standings = finalStandings(meeting, f);
        const FinalOrder order = finalOrder(standings, members);
        for (const StandingsRow* row : order.started)
            add(row->participant, f, row->shared ? nextGroup + row->place : -1, false);
        // Keeps the group numbers of different finals apart. With 10 participants, ties in A use
        // at most 10, its non-starters get 11, and B counts on from 12, so the end of one final
        // cannot merge with the start of the next.
        nextGroup += static_cast<long>(meeting.peoples) + 1;
        // Those who did not start share the final's last place.
        for (const std::int32_t p : order.notStarted)
            add(p, f, nextGroup, true);
        ++nextGroup;
    }
    // Also brings in ranked participants who left the meeting, whom seeding passes over; they come
    // after the finals with final -1.
    for (const StandingsRow& row : heats.rows) {
        if (row.placing != Placing::Ranked || placed.count(row.participant))
            continue;
        add(row.participant, -1, row.shared ? nextGroup + row.place : -1, false);
    }
    // The points depend on the total number of rows, so they wait until the list is complete.
    for (FinalPlacingRow& row : rows)
        row.meetingPoints = pointsForPlace(row.place, static_cast<std::int32_t>(rows.size()));
    return rows;
}

std::string finalsFormatText(const Finals& finals, std::int32_t cars)
{
    const auto count = static_cast<std::int32_t>(finals.fields.size());
    std::string text = count == 1 ? "Места решил финал A" : "Места решили финалы A–" + finalLetter(count - 1);
    std::vector<std::string> details;
    // In a series each driver gets all the cars, so carChoice has no bearing and is not mentioned.
    if (finals.setup.series)
        details.push_back("серия из " + std::to_string(cars) + " заездов: каждый финалист на каждой машине");
    else if (finals.setup.carChoice == CarChoice::Draw)
        details.push_back("машины по жребию, число жребия " + std::to_string(finals.setup.drawSeed));
    else
        details.push_back("машины выбирают по местам в заездах");
    if (finals.setup.moveUp > 0)
        details.push_back("лесенка: в финал выше выходят " + std::to_string(finals.setup.moveUp) + " лучших");
    text += " (";
    for (std::size_t i = 0; i < details.size(); ++i)
        text += (i > 0 ? "; " : "") + details[i];
    return text + ").";
}

std::vector<std::string> finalPlacingText(const Meeting& meeting)
{
    std::vector<std::string> lines;
    if (meeting.finals.empty())
        return lines;
    lines.push_back(finalsFormatText(meeting.finals, meeting.cars));
    for (const FinalPlacingRow& row : finalPlacing(meeting)) {
        const auto i = static_cast<std::size_t>(row.participant - 1);
        const std::string name = i < meeting.names.size() ? meeting.names[i] : std::string();
        // A shared place is written "2=" and a place held alone "2.".
        std::string line = std::to_string(row.place) + (row.shared ? "=" : ".") + " " +
                           std::to_string(row.participant) + (name.empty() ? "" : " " + name) + " — " +
                           (row.final >= 0 ? "финал " + finalLetter(row.final) : std::string("по заездам"));
        if (row.didNotStart)
            line += ", нс";
        lines.push_back(line + ", очки за гонку " + std::to_string(row.meetingPoints));
    }
    return lines;
}

// Checks finals that are already in a meeting and returns the first problem found. The fields come
// before the heats because the heat checks index into them.
std::optional<Failure> checkFinals(const Meeting& meeting)
{
    const Finals& finals = meeting.finals;
    if (finals.empty()) {
        if (!finals.heats.empty())
            return refusal("У финалов есть заезды, но нет финалистов.");
        return std::nullopt;
    }
    if (auto failure = setupProblem(meeting, finals.setup))
        return failure;
    const auto count = static_cast<std::int32_t>(finals.fields.size());
    // Fewer fields than asked for are accepted, since seeding stops when it runs out of
    // participants.
    if (count > finals.setup.finals)
        return refusal("Финалов больше, чем задано (" + std::to_string(finals.setup.finals) + ").");
    const std::vector<bool> left = leaversOf(meeting);
    std::set<std::int32_t> seededOnce;
    for (std::int32_t f = 0; f < count; ++f) {
        const FinalField& field = finals.fields[static_cast<std::size_t>(f)];
        const std::string name = finalName(f);
        // keptSeats may be below moveUp, because a tie at the cut can take kept seats and the
        // lowest final keeps none.
        if (field.keptSeats < 0 || field.keptSeats > finals.setup.moveUp ||
            static_cast<std::int32_t>(field.movedUp.size()) > field.keptSeats)
            return refusal(name + ": мест для вышедших из финала ниже не столько, сколько задано.");
        if (static_cast<std::int32_t>(field.seeded.size()) + field.keptSeats > meeting.cars || field.seeded.empty())
            return refusal(name + ": финалистов должно быть от 1 до числа машин (" + std::to_string(meeting.cars) +
                           ").");
        for (const std::int32_t p : field.seeded) {
            if (p < 1 || p > meeting.peoples)
                return refusal(name + ": участника " + std::to_string(p) + " нет во встрече.");
            // `left` is indexed by participant number, so the range check above has to come first.
            if (left[static_cast<std::size_t>(p)])
                return refusal(name + ": участник " + std::to_string(p) + " ушел со встречи.");
            if (!seededOnce.insert(p).second)
                return refusal("Участник " + std::to_string(p) + " посеян в два финала.");
        }
        if (!field.movedUp.empty()) {
            if (f + 1 >= count)
                return refusal(name + ": выйти в него не из чего.");
            const std::vector<std::int32_t> below = placedBy(finals, f + 1);
            const auto& lower = finals.fields[static_cast<std::size_t>(f) + 1];
            // A mover must come from the final directly below, whether seeded there or moved up
            // into it.
            for (const std::int32_t p : field.movedUp) {
                if (std::find(lower.seeded.begin(), lower.seeded.end(), p) == lower.seeded.end() &&
                    std::find(lower.movedUp.begin(), lower.movedUp.end(), p) == lower.movedUp.end())
                    return refusal(name + ": участник " + std::to_string(p) + " не ехал в финале " +
                                   finalLetter(f + 1) + ".");
            }
        }
    }
    for (std::size_t h = 0; h < finals.heats.size(); ++h) {
        const FinalHeat& heat = finals.heats[h];
        const std::string where = "Финальный заезд " + std::to_string(h + 1) + ": ";
        if (heat.final < 0 || heat.final >= count || heat.round < 1 || heat.round > meeting.cars)
            return refusal(where + "такого финала нет.");
        if (static_cast<std::int32_t>(heat.seats.size()) != meeting.cars)
            return refusal(where + "мест не столько, сколько машин (" + std::to_string(meeting.cars) + ").");
        // Reads the field only after heat.final has been found to be in range.
        const FinalField& field = finals.fields[static_cast<std::size_t>(heat.final)];
        std::set<std::int32_t> seen;
        for (const std::int32_t p : heat.seats) {
            // Empty seats are passed over before the duplicate test, since 0 may appear several
            // times in a heat.
            if (p == 0)
                continue;
            const bool member = std::find(field.seeded.begin(), field.seeded.end(), p) != field.seeded.end() ||
                                std::find(field.movedUp.begin(), field.movedUp.end(), p) != field.movedUp.end();
            if (!member)
                return refusal(where + "участник " + std::to_string(p) + " не финалист финала " +
                               finalLetter(heat.final) + ".");
            if (!seen.insert(p).second)
                return refusal(where + "участник " + std::to_string(p) + " в нем дважды.");
        }
        if (heat.result) {
            if (auto failure = resultFitProblem(heat.seats, *heat.result, "финала " + finalLetter(heat.final)))
                return failure;
        }
    }
    return std::nullopt;
}

// Starts from the heat standings' rows, puts them in the order of finalPlacing and replaces the
// place and the meeting points; the other columns still describe the heats. Without finals the
// rows are returned unchanged, with no "final" column.
std::vector<std::vector<std::string>> placingCsvRows(const Meeting& meeting, const Standings& standings,
                                                     char decimalSeparator)
{
    std::vector<std::vector<std::string>> rows = standingsCsvRows(standings, meeting.names, decimalSeparator);
    if (meeting.finals.empty())
        return rows;
    // Column positions in the rows of standingsCsvRows; if its columns move, these must follow, or
    // the wrong cells would be overwritten.
    constexpr std::size_t Place = 0, Number = 1, MeetingPoints = 5;
    std::vector<std::vector<std::string>> placed = {rows.front()};
    placed.front().push_back("final");
    std::vector<bool> taken(rows.size(), false);
    for (const FinalPlacingRow& row : finalPlacing(meeting)) {
        for (std::size_t r = 1; r < rows.size(); ++r) {
            if (taken[r] || rows[r][Number] != std::to_string(row.participant))
                continue;
            taken[r] = true;
            std::vector<std::string> line = rows[r];
            line[Place] = std::to_string(row.place);
            line[MeetingPoints] = std::to_string(row.meetingPoints);
            line.push_back(row.final >= 0 ? finalLetter(row.final) : std::string());
            placed.push_back(std::move(line));
        }
    }
    // Those the placing leaves out (no result) keep their rows, last.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (!taken[r]) {
            // The empty cell keeps these rows as wide as the header, which has gained the "final"
            // column.
            placed.push_back(rows[r]);
            placed.back().push_back(std::string());
        }
    }
    return placed;
}

} // namespace tarvelon
