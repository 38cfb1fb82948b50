/*
 * Lists this computer's IPv4 addresses and ranks them by how likely a phone is to reach them.
 * machineAddresses gathers them in the system's order, with a kind from interfaceKindOf;
 * likeliestFirst then sorts such a list by kind and by isPrivateIPv4. Only machineAddresses asks
 * the system, the rest work on what they are given.
 */
#include "board/networkaddresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <array>

namespace tarvelon {

InterfaceKind interfaceKindOf(const QString& name, bool systemSaysWireless, bool systemSaysVirtual, bool loopback)
{
    if (loopback)
        return InterfaceKind::Loopback;
    // Containers, virtual machines, VPNs and bridges to them: phones are not there.
    static const std::array<const char*, 14> virtualPrefixes{"docker", "br-",   "virbr", "veth",   "tun",
                                                              "tap",    "vbox",  "vmnet", "lxc",    "lxd",
                                                              "zt",     "wg",    "tailscale", "podman"};
    // Names come before the system's word, so "docker0" is Virtual even if reported as wired or
    // wireless. "wlan0" passes on to the wireless test, and "eth0" ends as Wired unless the system
    // says otherwise.
    for (const char* prefix : virtualPrefixes) {
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return InterfaceKind::Virtual;
    }
    if (systemSaysVirtual)
        return InterfaceKind::Virtual;
    if (systemSaysWireless || name.startsWith(QLatin1String("wl"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("wi-fi"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("wireless"), Qt::CaseInsensitive))
        return InterfaceKind::Wireless;
    return InterfaceKind::Wired;
}

bool isPrivateIPv4(const QString& ip)
{
    const QHostAddress address(ip);
    // Text that is no address gives a null QHostAddress, which has no IPv4 protocol and so ends
    // here too.
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    for (const auto& [network, bits] : {std::pair{"10.0.0.0", 8}, std::pair{"172.16.0.0", 12},
                                        std::pair{"192.168.0.0", 16}}) {
        if (address.isInSubnet(QHostAddress(QLatin1String(network)), bits))
            return true;
    }
    return false;
}

std::vector<NetworkAddress> likeliestFirst(std::vector<NetworkAddress> addresses)
{
    std::stable_sort(addresses.begin(), addresses.end(), [](const NetworkAddress& a, const NetworkAddress& b) {
        // Compares the enum's values, so the order in which InterfaceKind declares its kinds is
        // the ranking. Kind outweighs privacy: a public wireless address comes before a private
        // wired one.
        if (a.kind != b.kind)
            return a.kind < b.kind;
        // True only when a alone is private. Two alike compare as equal, as sorting requires, and
        // the stable sort leaves them as given.
        return isPrivateIPv4(a.ip) && !isPrivateIPv4(b.ip);
    });
    return addresses;
}

std::vector<NetworkAddress> machineAddresses()
{
    std::vector<NetworkAddress> found;
    for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
        const auto flags = face.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        const InterfaceKind kind =
            interfaceKindOf(face.name(), face.type() == QNetworkInterface::Wifi,
                            face.type() == QNetworkInterface::Virtual, flags.testFlag(QNetworkInterface::IsLoopBack));
        for (const QNetworkAddressEntry& entry : face.addressEntries()) {
            const QHostAddress ip = entry.ip();
            // A loopback address counts as Loopback whatever its interface, so it sorts last. The
            // kind was judged by name(), while the entry shows humanReadableName(), which may
            // differ.
            if (ip.protocol() == QAbstractSocket::IPv4Protocol)
                found.push_back({ip.toString(), face.humanReadableName(),
                                 ip.isLoopback() ? InterfaceKind::Loopback : kind});
        }
    }
    return found;
}

} // namespace tarvelon
