# Console identifiers and addresses of the platform services. They are settings of the build, never
# literals in the code, and each reaches only the source file that uses it.
set(PIMOLY_ACHIEVEMENT_IDS
  "CgkIpmly0001EAIQAQ;CgkIpmly0001EAIQAg;CgkIpmly0001EAIQAw;CgkIpmly0001EAIQBA;CgkIpmly0001EAIQBQ;CgkIpmly0001EAIQBg;CgkIpmly0001EAIQBw;CgkIpmly0001EAIQCA;CgkIpmly0001EAIQCQ"
  CACHE STRING "Game-services identifiers of the nine achievements, in the order of the achievement types")
set(PIMOLY_LEADERBOARD_ID "CgkIpmly0001EAIQCg" CACHE STRING "Game-services identifier of the leaderboard")
set(PIMOLY_SERVER_URL "https://127.0.0.1:8443"
  CACHE STRING "The game's backend: content under /cdn/html5-common and game services under /v1 (--server)")
set(PIMOLY_CA_BUNDLE ""
  CACHE STRING "PEM file of the authority the backend's certificate is checked against; empty: the system's (--ca)")
set(PIMOLY_AD_APP_ID "ca-app-pub-0000000000000000~0000000000" CACHE STRING "Advertising application identifier")
set(PIMOLY_AD_UNIT_BANNER "ca-app-pub-0000000000000000/0000000001" CACHE STRING "Banner ad unit")
set(PIMOLY_AD_UNIT_INTERSTITIAL "ca-app-pub-0000000000000000/0000000002" CACHE STRING "Interstitial ad unit")
set(PIMOLY_AD_UNIT_REWARDED "ca-app-pub-0000000000000000/0000000003" CACHE STRING "Rewarded video ad unit")
set(PIMOLY_SECOND_NETWORK_GAME_ID "0000000" CACHE STRING "The second ad network's game identifier")
set(PIMOLY_SHARE_LINK "https://pimoly.example/app" CACHE STRING "The app's link carried by shares")
set(PIMOLY_FACEBOOK_APP_ID "000000000000000" CACHE STRING "The first share service's application identifier (15 digits)")
set(PIMOLY_PRIVACY_URL "https://pimoly.example/privacy" CACHE STRING "The privacy-policy page")
set(PIMOLY_STORE_URL "https://pimoly.example/store" CACHE STRING "The game's page in the platform's store")
set(PIMOLY_PACKAGE_ID "example.pimoly.pimoly"
  CACHE STRING "This game's package identifier; the cross-promotion list leaves its entry out")
set(PIMOLY_BLIMSU_PACKAGE_ID "example.pimoly.blimsu"
  CACHE STRING "Package identifier of the sibling game Blimsu, whose list entry sends its own analytics event")
set(PIMOLY_QORVAT_PACKAGE_ID "example.pimoly.qorvat"
  CACHE STRING "Package identifier of the sibling game Qorvat, whose list entry sends its own analytics event")
mark_as_advanced(PIMOLY_ACHIEVEMENT_IDS PIMOLY_LEADERBOARD_ID PIMOLY_AD_APP_ID PIMOLY_AD_UNIT_BANNER
  PIMOLY_AD_UNIT_INTERSTITIAL PIMOLY_AD_UNIT_REWARDED)

list(LENGTH PIMOLY_ACHIEVEMENT_IDS _pimoly_achievement_count)
if(NOT _pimoly_achievement_count EQUAL 9)
  message(FATAL_ERROR "PIMOLY_ACHIEVEMENT_IDS must list nine identifiers")
endif()
foreach(_pimoly_address PIMOLY_SERVER_URL PIMOLY_SHARE_LINK PIMOLY_PRIVACY_URL PIMOLY_STORE_URL)
  if(NOT ${_pimoly_address} MATCHES "^https://[^\"\\]+$")
    message(FATAL_ERROR "${_pimoly_address} must be an https:// address")
  endif()
endforeach()
foreach(_pimoly_package PIMOLY_PACKAGE_ID PIMOLY_BLIMSU_PACKAGE_ID PIMOLY_QORVAT_PACKAGE_ID)
  if(NOT ${_pimoly_package} MATCHES "^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)+$")
    message(FATAL_ERROR "${_pimoly_package} must be a package identifier such as example.pimoly.game")
  endif()
endforeach()
list(TRANSFORM PIMOLY_ACHIEVEMENT_IDS PREPEND "\"")
list(TRANSFORM PIMOLY_ACHIEVEMENT_IDS APPEND "\"")
list(JOIN PIMOLY_ACHIEVEMENT_IDS "," _pimoly_achievement_list)

set_source_files_properties(${CMAKE_SOURCE_DIR}/src/services/AchivementData.cpp PROPERTIES COMPILE_DEFINITIONS
  "PIMOLY_ACHIEVEMENT_IDS=${_pimoly_achievement_list};PIMOLY_LEADERBOARD_ID=\"${PIMOLY_LEADERBOARD_ID}\"")
if(PIMOLY_SERVER_URL MATCHES "/$")
  message(FATAL_ERROR "PIMOLY_SERVER_URL must not end with /")
endif()
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/app/Application.cpp PROPERTIES COMPILE_DEFINITIONS
  "PIMOLY_SERVER_URL=\"${PIMOLY_SERVER_URL}\";PIMOLY_CA_BUNDLE=\"${PIMOLY_CA_BUNDLE}\"")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/services/AdMobManager.cpp PROPERTIES COMPILE_DEFINITIONS
  "PIMOLY_AD_APP_ID=\"${PIMOLY_AD_APP_ID}\";PIMOLY_AD_UNIT_BANNER=\"${PIMOLY_AD_UNIT_BANNER}\";PIMOLY_AD_UNIT_INTERSTITIAL=\"${PIMOLY_AD_UNIT_INTERSTITIAL}\";PIMOLY_AD_UNIT_REWARDED=\"${PIMOLY_AD_UNIT_REWARDED}\";PIMOLY_SECOND_NETWORK_GAME_ID=\"${PIMOLY_SECOND_NETWORK_GAME_ID}\"")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/services/SocialManager.cpp PROPERTIES COMPILE_DEFINITIONS
  "PIMOLY_SHARE_LINK=\"${PIMOLY_SHARE_LINK}\";PIMOLY_FACEBOOK_APP_ID=\"${PIMOLY_FACEBOOK_APP_ID}\"")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/screens/UI_Main.cpp PROPERTIES COMPILE_DEFINITIONS
  "PIMOLY_PRIVACY_URL=\"${PIMOLY_PRIVACY_URL}\";PIMOLY_STORE_URL=\"${PIMOLY_STORE_URL}\"")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/services/OurgamesScrollList.cpp PROPERTIES COMPILE_DEFINITIONS
  "PIMOLY_PACKAGE_ID=\"${PIMOLY_PACKAGE_ID}\"")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/services/SCI_OurgameInfo.cpp PROPERTIES COMPILE_DEFINITIONS
  "PIMOLY_BLIMSU_PACKAGE_ID=\"${PIMOLY_BLIMSU_PACKAGE_ID}\";PIMOLY_QORVAT_PACKAGE_ID=\"${PIMOLY_QORVAT_PACKAGE_ID}\"")
