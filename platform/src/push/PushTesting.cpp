#include <sys/stat.h>

#include "comms/PushPdu.h"
#include "comms/PushSpool.h"
#include "internal/device.h"
#include "platform/push.h"
#include "platform/testing.h"

PLATFORM_API DWORD Test_SubmitPush(const char *deviceFolder, const std::string &push, std::string *spoolName)
{
    if (push.size() > PUSH_MAX_BYTES)
        return ERROR_INSUFFICIENT_BUFFER;
    if (!comms::ParsePushPdu(push))
        return ERROR_INVALID_DATA;
    std::string root = deviceFolder && *deviceFolder ? std::string(deviceFolder) : plat::DeviceRoot();
    struct stat st;
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    std::string name;
    DWORD err = comms::PushSpool(root).Write(push, &name);
    if (err == ERROR_SUCCESS && spoolName)
        *spoolName = name;
    return err;
}

PLATFORM_API std::string Test_WrapMmsPush(const std::string &mmsPdu, BYTE transactionId)
{
    return comms::WrapMmsPush(mmsPdu, transactionId);
}
