# Unity builds: a target's sources are compiled in batches, each batch one translation unit that
# includes a few .cpp files of one folder. The headers they share are parsed, and their inline
# functions and templates instantiated and instrumented, once per batch instead of once per file,
# which under the sanitizers is most of a fresh checked build's cost.
#
# A batch holds only files of one folder (in name order, HARBOR_UNITY_BATCH at most), so a new
# file can only meet names of its own folder; file-local names (anonymous namespaces, static
# functions, `using namespace` at file scope) must not repeat within a folder. A file that must
# be compiled alone goes into HARBOR_UNITY_SKIP below (or gets SKIP_UNITY_BUILD_INCLUSION).
# HARBOR_UNITY=OFF builds every file on its own; scripts/clang-check always checks file by file.
option(HARBOR_UNITY "Compile each folder's sources in batches (unity build)" OFF)
set(HARBOR_UNITY_BATCH 8 CACHE STRING "Most .cpp files of one folder compiled as one unit")

# Files compiled on their own, relative to the source root.
set(HARBOR_UNITY_SKIP
    app/Services.cpp
    content/TestScenes/NpcTestScene.cpp
    content/UI/TouchControls.cpp
    content/Vehicles/TrafficCarHorn.cpp
    content/World/CityMeshes.cpp
    engine/Core/FrameZones.cpp
    engine/Core/SceneManager.cpp
    engine/Core/StateDump.cpp
    engine/Navigation/NavigationWorld.cpp
    engine/Physics/Detail/Queries.cpp
    engine/Physics/Detail/WorldImpl.cpp
    engine/Platform/DataDirectory.cpp
    engine/Platform/LogFile.cpp
    engine/Platform/Resources.cpp
    engine/UI/Font.cpp
    game/Audio/MusicVolumeSource.cpp
    game/CameraSystem/CameraRecoilModifier.cpp
    game/CameraSystem/FpsCameraMode.cpp
    game/CameraSystem/VehicleThirdPersonCameraMode.cpp
    game/NPC/Pedestrians/PedestrianSystem.cpp
    game/Player/PlayerRecovery.cpp
    game/Vehicles/VehicleImpactReporter.cpp
    game/Vehicles/VehicleImpactVfx.cpp
    game/Vehicles/VehicleSkidEffects.cpp
    game/Weapons/RangedWeapon.cpp
    tests/content/World/CityEconomyTests.cpp
    tests/content/World/CityMapTests.cpp
    tests/engine/Input/SdlInputBackendTests.cpp
    tests/engine/Navigation/NavMeshAgentTests.cpp
    tests/engine/Navigation/NavMeshBuildTests.cpp
    tests/engine/Navigation/NavMeshQueryTests.cpp
    tests/engine/Physics/CharacterControllerTests.cpp
    tests/engine/Physics/QueryTests.cpp
    tests/game/Audio/VoiceSystemTests.cpp
    tests/game/Core/Physics/RagdollControllerTests.cpp
    tests/game/Economy/MoneyDropTests.cpp
    tests/game/Economy/ShopTests.cpp
    tests/game/Economy/WorldMoneySpawnerTests.cpp
)

function(harbor_unity TARGET)
  if(NOT HARBOR_UNITY)
    return()
  endif()
  set(BATCH ${HARBOR_UNITY_BATCH})
  if(BATCH LESS 2)
    return()
  endif()
  get_target_property(SRC ${TARGET} SOURCES)
  list(SORT SRC)
  set(COUNT_DIRS "")
  foreach(F ${SRC})
    if(NOT F MATCHES "\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH REL ${CMAKE_SOURCE_DIR} ${F})
    if(REL IN_LIST HARBOR_UNITY_SKIP)
      continue()
    endif()
    get_filename_component(DIR ${REL} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${DIR}" KEY)
    if(NOT DEFINED N_${KEY})
      set(N_${KEY} 0)
    endif()
    math(EXPR CHUNK "${N_${KEY}} / ${BATCH}")
    math(EXPR N_${KEY} "${N_${KEY}} + 1")
    set_property(SOURCE ${F} PROPERTY UNITY_GROUP "${KEY}_${CHUNK}")
  endforeach()
  set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
