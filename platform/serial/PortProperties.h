#pragma once

// What the driver tells about an open port, as the Comms Ports list shows it.
struct PortProperties
{
    // The kind of line behind the port. A pseudo-terminal is Unspecified and
    // every other terminal device a plain serial line; no Linux serial driver
    // declares itself a modem, so modems are always found by asking them.
    enum class ProviderSubType {
        Unspecified,
        Rs232,
        ParallelPort,
        Rs422,
        Rs423,
        Rs449,
        Modem,
        Fax,
        Scanner,
        NetworkBridge,
        Lat,
        TcpIpTelnet,
        X25,
    };

    ProviderSubType providerSubType = ProviderSubType::Unspecified;
};
