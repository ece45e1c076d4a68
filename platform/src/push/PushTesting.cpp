/*
 * Lets a test drop a push into a device's spool by the same writer routers are fed from, and wrap
 * an MMS PDU as a push. Size, form and device folder are checked in that order, so a refused push
 * never reaches the spool.
 */
#include <sys/stat.h>

#include "internal/Device.h"
#include "platform/push.h"
#include "platform/testing.h"
#include "push/PushPdu.h"
#include "push/PushSpool.h"

PLATFORM_API DWORD Test_SubmitPush(const char *deviceFolder, const std::string &push, std::string *spoolName)
{
    if (push.size() > PUSH_MAX_BYTES)
        return ERROR_INSUFFICIENT_BUFFER;
    if (!plat::push::ParsePushPdu(push))
        return ERROR_INVALID_DATA;
    std::string root = deviceFolder && *deviceFolder ? std::string(deviceFolder) : plat::DeviceRoot();
    struct stat st;
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    std::string name;
    DWORD err = plat::push::PushSpool(root).Write(push, &name);
    // The name is handed out only when the write succeeded; a null spoolName means the caller does
    // not want it.
    if (err == ERROR_SUCCESS && spoolName)
        *spoolName = name;
    return err;
}

PLATFORM_API std::string Test_WrapMmsPush(const std::string &mmsPdu, BYTE transactionId)
{
    return plat::push::WrapMmsPush(mmsPdu, transactionId);
}
