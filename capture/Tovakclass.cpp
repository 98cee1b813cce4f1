#include "Tovakclass.h"

#include "Protohdr.h"

#include <cstring>

namespace {

constexpr size_t MacSize = 6;

} // namespace

TTovakPacketBase::TTovakPacketBase(const uint8_t* LocalMac, const uint8_t* Frame)
    : FLocalMac(LocalMac), FFrame(Frame), FEtherHeader(Frame), FDirection(dirNeither),
      FEtherType(GetNetWord(Frame + 12)), FEtherData(Frame + EtherHeaderSize) {
    // Destination first: a frame from the adapter to itself counts as incoming.
    if (std::memcmp(LocalMac, Frame, MacSize) == 0) {
        FDirection = dirIncoming;
    } else if (std::memcmp(LocalMac, Frame + MacSize, MacSize) == 0) {
        FDirection = dirOutgoing;
    }
}
