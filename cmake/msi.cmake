# Writes the MSI from a configured morvanik.wxs, with the files it packs beside it:
#   cmake -DWXS=.../morvanik.wxs -DVERSION=1.0.0 -DOUTPUT=.../morvanik.msi -P cmake/msi.cmake
# The installer's identity is decided here and nowhere else. The upgrade code stays the
# same for every release, so that each version finds and replaces the one installed;
# the product code follows from the version alone, so that a rebuild of one version is
# the same product and two versions are different ones.
foreach(parameter WXS VERSION OUTPUT)
  if(NOT DEFINED ${parameter})
    message(FATAL_ERROR "msi.cmake needs -D${parameter}=...")
  endif()
endforeach()
find_program(MORVANIK_WIXL wixl REQUIRED)

set(upgrade_code 4B0A7E53-2C61-4F8D-9E27-A35D6C1B08F4)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "MORVANIK ${VERSION}" TYPE SHA1 UPPER)

get_filename_component(folder ${WXS} DIRECTORY)
execute_process(
  COMMAND ${MORVANIK_WIXL} --arch x64 --output ${OUTPUT}
          --define Version=${VERSION} --define ProductCode={${product_code}}
          --define UpgradeCode={${upgrade_code}} ${WXS}
  WORKING_DIRECTORY ${folder}
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "wixl couldn't write ${OUTPUT}")
endif()
