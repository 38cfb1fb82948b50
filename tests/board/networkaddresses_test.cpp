/*
 * Checks two functions with Qt Test tables: interfaceKindOf, which sorts a network interface by
 * its name and three system flags, and likeliestFirst, which orders addresses. Qt Test runs each
 * slot ending in _data first, then calls the slot of the same name once per row, where QFETCH
 * reads the columns by name. The addresses in the tables are plain values, so no interface of the
 * computer is looked at.
 */
#include "board/networkaddresses.h"

#include <QTest>

using namespace tarvelon;

// Lets the test table carry the enum, since its cells are kept as QVariant.
Q_DECLARE_METATYPE(tarvelon::InterfaceKind)

class NetworkAddressesTest : public QObject {
    Q_OBJECT
private slots:
    void interfacesAreKnownByWhatTheSystemSaysAndTheirName_data();
    void interfacesAreKnownByWhatTheSystemSaysAndTheirName();
    void theAddressAPhoneLikelyReachesComesFirst_data();
    void theAddressAPhoneLikelyReachesComesFirst();
};

void NetworkAddressesTest::interfacesAreKnownByWhatTheSystemSaysAndTheirName_data()
{
    // Every row below must stream its values in this order and with these types, and QFETCH must
    // repeat the same names.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wireless");
    QTest::addColumn<bool>("isVirtual");
    QTest::addColumn<bool>("loopback");
    QTest::addColumn<InterfaceKind>("kind");
    // All three flags are false here, so the name alone must decide; in the next row the name
    // tells nothing and the flag must.
    QTest::newRow("wlan reported as ethernet") << "wlp2s0" << false << false << false << InterfaceKind::Wireless;
    QTest::newRow("system says wifi") << "Беспроводная сеть" << true << false << false << InterfaceKind::Wireless;
    QTest::newRow("cable") << "enp3s0" << false << false << false << InterfaceKind::Wired;
    QTest::newRow("docker") << "docker0" << false << false << false << InterfaceKind::Virtual;
    QTest::newRow("libvirt bridge") << "virbr0" << false << false << false << InterfaceKind::Virtual;
    QTest::newRow("container pair") << "veth1a2b" << false << false << false << InterfaceKind::Virtual;
    QTest::newRow("vpn") << "tun0" << false << false << false << InterfaceKind::Virtual;
    // The name looks like a cable's, so this row fails if the name is allowed to outweigh the
    // flag.
    QTest::newRow("system says virtual") << "eth9" << false << true << false << InterfaceKind::Virtual;
    QTest::newRow("loopback") << "lo" << false << false << true << InterfaceKind::Loopback;
}

void NetworkAddressesTest::interfacesAreKnownByWhatTheSystemSaysAndTheirName()
{
    QFETCH(QString, name);
    QFETCH(bool, wireless);
    QFETCH(bool, isVirtual);
    QFETCH(bool, loopback);
    QFETCH(InterfaceKind, kind);
    QCOMPARE(interfaceKindOf(name, wireless, isVirtual, loopback), kind);
}

using Addresses = std::vector<NetworkAddress>;
Q_DECLARE_METATYPE(Addresses)

void NetworkAddressesTest::theAddressAPhoneLikelyReachesComesFirst_data()
{
    const NetworkAddress wifi{"192.168.1.20", "wlan0", InterfaceKind::Wireless};
    const NetworkAddress wifi10{"10.0.0.5", "wlan1", InterfaceKind::Wireless};
    const NetworkAddress wifiPublic{"85.12.1.9", "wlan2", InterfaceKind::Wireless};
    const NetworkAddress wifi172{"172.20.0.3", "wlan3", InterfaceKind::Wireless};
    const NetworkAddress wifiNot172{"172.32.0.3", "wlan4", InterfaceKind::Wireless};
    const NetworkAddress cable{"192.168.0.7", "eth0", InterfaceKind::Wired};
    const NetworkAddress docker{"172.17.0.1", "docker0", InterfaceKind::Virtual};
    const NetworkAddress loopback{"127.0.0.1", "lo", InterfaceKind::Loopback};
    QTest::addColumn<Addresses>("given");
    QTest::addColumn<Addresses>("ordered");
    QTest::newRow("wifi over cable over docker over loopback")
        << Addresses{loopback, docker, cable, wifi} << Addresses{wifi, cable, docker, loopback};
    // The private block starting with 172 runs from 172.16 to 172.31: 172.20 is inside and moves
    // to the front, 172.32 is outside and counts as public. The two public ones keep their given
    // order.
    QTest::newRow("a private wifi address before a public one")
        << Addresses{wifiPublic, wifiNot172, wifi172} << Addresses{wifi172, wifiPublic, wifiNot172};
    QTest::newRow("equals keep their order") << Addresses{wifi10, wifi} << Addresses{wifi10, wifi};
    // The kind of interface weighs more than a private address.
    QTest::newRow("a private docker address stays behind a public cable")
        << Addresses{docker, {"85.12.1.10", "eth1", InterfaceKind::Wired}}
        << Addresses{{"85.12.1.10", "eth1", InterfaceKind::Wired}, docker};
    QTest::newRow("none") << Addresses{} << Addresses{};
}

void NetworkAddressesTest::theAddressAPhoneLikelyReachesComesFirst()
{
    QFETCH(Addresses, given);
    QFETCH(Addresses, ordered);
    // Compares whole lists, so a lost or doubled address fails as well as a wrong order.
    QVERIFY(likeliestFirst(given) == ordered);
}

QTEST_GUILESS_MAIN(NetworkAddressesTest)
#include "networkaddresses_test.moc"
