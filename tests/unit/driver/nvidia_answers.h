// NVIDIA's driver lookup as the sim network serves it: the request for a GeForce RTX 4070
// on a desktop and the answer naming package 566.36.
#pragma once

constexpr wchar_t kLookupPrefix[] =
    L"https://gfwsl.geforce.com/nvidia_web_services/controller.gfeclientcontent.NG.php/"
    L"com.nvidia.services.GFEClientContent_NG.getDispDrvrByDevid/";
// {"dIDa":["2786_10DE_16F1_10DE"],"osC":"10.0","osB":"22631","is6":"1","lg":"1033",
//  "iLp":"0","prvMd":"0","dch":"1","upCRD":"0","isCRD":"0"}, percent-encoded by hand.
constexpr wchar_t kFullQuery[] =
    L"%7B%22dIDa%22%3A%5B%222786_10DE_16F1_10DE%22%5D%2C%22osC%22%3A%2210.0%22%2C%22osB%22%3A"
    L"%2222631%22%2C%22is6%22%3A%221%22%2C%22lg%22%3A%221033%22%2C%22iLp%22%3A%220%22%2C"
    L"%22prvMd%22%3A%220%22%2C%22dch%22%3A%221%22%2C%22upCRD%22%3A%220%22%2C%22isCRD%22%3A"
    L"%220%22%7D";
constexpr wchar_t kPackageUrl[] = L"https://us.download.nvidia.com/Windows/566.36/566.36-win.exe";
constexpr char kAnswer[] =
    "{\"IDS\":[{\"downloadInfo\":{\"Success\":\"1\",\"DriverAttributes\":{\"Version\":\"566.36\","
    "\"Name\":\"GeForce Game Ready Driver\",\"DownloadURL\":"
    "\"https:\\/\\/us.download.nvidia.com\\/Windows\\/566.36\\/566.36-win.exe\"}}}]}";
