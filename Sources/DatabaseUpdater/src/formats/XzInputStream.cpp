#include "formats/XzInputStream.h"

namespace Veltor::Nds::Update {

XzInputStream::XzInputStream(std::istream& source) : std::istream(nullptr), mBuffer(source, kBufferSize, 0)
{
    rdbuf(&mBuffer);
    // Without this the stream would swallow the decoder's exception and report a plain end of text.
    exceptions(std::ios::badbit);
}

} // namespace Veltor::Nds::Update
