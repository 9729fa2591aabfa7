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
find_program(MORVANIK_MSIBUILD msibuild REQUIRED)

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

# The install folder at the end of the user's PATH, so that a new console finds
# morvanik-cli, and taken out of it again by the uninstall; an upgrade, which removes
# the version installed before it writes its own, leaves one entry. wixl refuses the
# Environment element, so its table and the two standard actions that act on it go
# into the written MSI here. "=-" sets the variable at install and removes it with the
# component; "[~];" before the value appends it to what the variable holds, and the
# uninstall takes out only what it appended. The sequence numbers are Windows
# Installer's own for these actions.
set(environment_table
  "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)")
set(path_entry
  "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('UserPath', '=-PATH', '[~];[INSTALLFOLDER]', 'Programs')")
set(remove_action
  "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)")
set(write_action
  "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)")
foreach(query environment_table path_entry remove_action write_action)
  execute_process(COMMAND ${MORVANIK_MSIBUILD} ${OUTPUT} -q "${${query}}" RESULT_VARIABLE changed)
  if(NOT changed EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "msibuild couldn't add the PATH entry to ${OUTPUT}")
  endif()
endforeach()
