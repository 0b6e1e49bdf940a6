#include "app/AdmobHelper.h"

// The host bridge facility is not in the engine yet: every lookup fails for
// now, so every call is skipped and the connection test answers false.
void AdmobHelper::hideAd() {}
void AdmobHelper::showAd() {}
void AdmobHelper::isAvailAd() {}
void AdmobHelper::loadAdmob() {}
void AdmobHelper::loadChartBoost() {}
void AdmobHelper::setValueForCheckScreen(const std::string&) {}
void AdmobHelper::showMoreApps(const std::string&) {}
void AdmobHelper::loadApp(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, const std::string&) {}
void AdmobHelper::SaveImageAndroidJNI() {}
void AdmobHelper::ShareImageJNI() {}
void AdmobHelper::loadAdcolony_Reward() {}
bool AdmobHelper::isInternetConnected() { return false; }
