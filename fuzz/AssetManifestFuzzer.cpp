// The deferred town asset manifest, then a request and status of every town, with downloads that
// succeed and fail in turn.

#include "fuzz/FuzzSupport.h"
#include "game/world/TownAssetDownloads.h"

using namespace vendrel;
using namespace vendrel::quoravel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInputFile("deferred_town_assets.txt", {data, size});
    bool answer = false;
    TownAssetDownloads downloads(path, [&answer](const std::string&, std::function<void(bool)> done) {
        answer = !answer;
        done(answer);
    });
    downloads.loadManifestOnce();
    for (uint32_t town = 0; town <= 8; ++town) {
        downloads.request(shared::TownId(town));
        downloads.status(shared::TownId(town));
    }
    return 0;
}
