/*
 * Turns received bytes into a container and puts the rights of a message into the database. Bytes
 * that already parse as a container are kept unchanged and the database is not touched. Otherwise
 * the message is parsed, its grants are read, the container is built and the grants are installed
 * under its URI, in that order.
 */
#include "shell/DrmInstall.h"

#include "platform/shell.h"
#include "shell/DrmDigest.h"
#include "shell/DrmMessage.h"
#include "shell/DrmText.h"

namespace plat {

std::string LocalDrmUri(std::string_view seed)
{
    return "cid:" + DrmDigestHex(seed) + "@local";
}

bool DrmMessageGrants(std::string_view rightsXml, bool hasRights, std::vector<DrmGrant> *grants,
                      std::string *assetUid)
{
    // assetUid stays untouched here, which leads InstallDrmInput to a local URI.
    if (!hasRights) {
        *grants = {DrmGrant{FDRRF_PLAY}, DrmGrant{FDRRF_DISPLAY}};
        return true;
    }
    DrmRightsObject rights;
    if (!ParseDrmRights(rightsXml, &rights))
        return false;
    *grants = std::move(rights.grants);
    *assetUid = std::move(rights.assetUid);
    return true;
}

HRESULT InstallDrmInput(DrmDatabase &db, std::string_view input, DrmContainer *container, std::string *bytes)
{
    std::string_view body = SkipContentHeader(input);
    if (ParseDrmContainer(body, container)) {
        bytes->assign(body);
        return S_OK;
    }
    DrmMessage message;
    std::vector<DrmGrant> grants;
    std::string uid;
    if (!ParseDrmMessage(body, &message) ||
        !DrmMessageGrants(message.rightsXml, message.hasRights, &grants, &uid))
        return E_DRM_DAMAGED_CONTENT;
    // The same message installed again meets its own rights, counts as they are.
    DrmContainer built;
    built.contentType = std::string(TrimText(message.contentType));
    built.uri = uid.empty() ? LocalDrmUri(body) : uid;
    built.data = std::move(message.data);
    // Building comes before installing, so a message that cannot become a container leaves no
    // rights behind.
    if (!BuildDrmContainer(built, bytes))
        return E_DRM_DAMAGED_CONTENT;
    if (!db.Install(built.uri, grants))
        return E_FAIL;
    *container = std::move(built);
    return S_OK;
}

}  // namespace plat
