#pragma once

namespace tarvelon {

// What the board's clients may ask of its server; tests make them small.
// Sized for a club's race day: 200 phones, each with two keep-alive
// connections and polling twice every 2.5 s, a hundred of them possibly
// behind one address (a guest Wi-Fi, a club router).
struct BoardLimits {
    int maxRequestBytes = 16 * 1024;       // request line, headers and body together
    // Per client address: a hundred phones polling make 4 800 a minute, and
    // all of them opening a page at once about 600 more.
    int requestsPerMinute = 9'000;
    // Per connection: one browser's polls (48 a minute) and page loads,
    // whatever address it shares; a flood from one client stops here.
    int requestsPerMinuteOnAConnection = 240;
    int maxConnections = 600;              // open at once: 200 phones with two each, and the TVs
    int maxConnectionsPerAddress = 250;    // a hundred phones behind one router with two each
    int requestMs = 5'000;                 // from a request's first byte to its last
    int idleMs = 15'000;                   // between requests (pages poll far more often)
};

} // namespace tarvelon
