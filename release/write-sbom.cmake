# The release's software bill of materials, an SPDX 2.3 JSON document,
# from the same facts as the notices: each program's components as its
# build tree's notices/components holds them (notices_components()).
# release/write-sbom runs it and tells what it writes.
#
# cmake -D DIST=<dir> -D VERSION=<version> -D COMMIT=<id> -D CREATED=<UTC date>
#       -D LICENSE_FILE=<the program's LICENSE> -D MANIFEST=<file>
#       -D OUTPUT=<file> [-D UNTESTED_COMMENT=<text>] -P write-sbom.cmake
#
# UNTESTED_COMMENT, for a build whose tests did not run, becomes the
# document's comment (release/lib.sh: untested_sbom_comment).
#
# MANIFEST names the release's files, a line each: "source<TAB>FILE" for
# the source archive, "TREE<TAB>TARGET<TAB>FILE" for a package that the
# workflow of TARGET made in the build tree TREE.  The files are read in
# DIST.  CMake's JSON objects keep their members in name order; the
# arrays are written here in name order too, so the same files and facts
# give the same bytes.

cmake_minimum_required(VERSION 3.25)
foreach(var DIST VERSION COMMIT CREATED LICENSE_FILE MANIFEST OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write-sbom.cmake: ${var} is not set")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/../packaging/notices/components.cmake)

# json_string(OUT VALUE): VALUE as a JSON string.
function(json_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()
# json_set(VAR MEMBER VALUE): sets MEMBER of the JSON object in VAR to the
# string VALUE.
function(json_set var member value)
  json_string(value "${value}")
  string(JSON object SET "${${var}}" ${member} "${value}")
  set(${var} "${object}" PARENT_SCOPE)
endfunction()
# spdx_id(OUT KIND NAME): SPDXRef-KIND-NAME, with every character that an
# SPDX identifier may not hold (letters, digits, '.' and '-') made '-'.
function(spdx_id out kind name)
  string(REGEX REPLACE "[^A-Za-z0-9.-]" "-" name "${name}")
  set(${out} "SPDXRef-${kind}-${name}" PARENT_SCOPE)
endfunction()
# purl_version(OUT VERSION): a Debian version as a package URL holds it.
function(purl_version out version)
  string(REPLACE ":" "%3A" version "${version}")
  string(REPLACE "+" "%2B" version "${version}")
  string(REPLACE "~" "%7E" version "${version}")
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# The program's copyright, as its LICENSE says it.
file(STRINGS "${LICENSE_FILE}" copyright REGEX "^Copyright ")
list(LENGTH copyright count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${LICENSE_FILE} holds ${count} Copyright lines, not one")
endif()

# Every element, by SPDX identifier: its JSON object.  The relationships,
# as "ELEMENT<TAB>TYPE<TAB>RELATED" lines.
set(ids "")
set(relationships "")
macro(add_element id object)
  if("${id}" IN_LIST ids)
    message(FATAL_ERROR "two elements would be ${id}")
  endif()
  list(APPEND ids "${id}")
  set(element_${id} "${object}")
endmacro()
macro(relate element type related)
  list(APPEND relationships "${element}\t${type}\t${related}")
endmacro()

# package_object(OUT ID NAME VERSION PURPOSE LICENSE DECLARED COPYRIGHT):
# a package of no files of its own listed, found nowhere to download.
function(package_object out id name version purpose concluded declared copyright)
  set(object "{}")
  json_set(object SPDXID "${id}")
  json_set(object name "${name}")
  json_set(object versionInfo "${version}")
  json_set(object primaryPackagePurpose "${purpose}")
  json_set(object downloadLocation NOASSERTION)
  string(JSON object SET "${object}" filesAnalyzed false)
  json_set(object licenseConcluded "${concluded}")
  json_set(object licenseDeclared "${declared}")
  json_set(object copyrightText "${copyright}")
  set(${out} "${object}" PARENT_SCOPE)
endfunction()

# A shipped file: its name, and its SHA-256 and SHA-1.
function(shipped_object out id file purpose concluded declared)
  package_object(object "${id}" class-banner "${VERSION}" ${purpose}
    "${concluded}" "${declared}" "${copyright}")
  json_set(object packageFileName "${file}")
  string(JSON object SET "${object}" checksums "[]")
  foreach(algorithm IN ITEMS SHA1 SHA256)
    file(${algorithm} "${DIST}/${file}" sum)
    set(checksum "{}")
    json_set(checksum algorithm ${algorithm})
    json_set(checksum checksumValue "${sum}")
    string(JSON count LENGTH "${object}" checksums)
    string(JSON object SET "${object}" checksums ${count} "${checksum}")
  endforeach()
  set(${out} "${object}" PARENT_SCOPE)
endfunction()

# What a file's name says it is.
function(purpose_of out file)
  if(file MATCHES "\\.(deb|rpm|msi)$")
    set(${out} INSTALL PARENT_SCOPE)
  else()
    set(${out} ARCHIVE PARENT_SCOPE)
  endif()
endfunction()

file(STRINGS "${MANIFEST}" manifest)
set(source_id "")
set(targets "")
foreach(line IN LISTS manifest)
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields count)
  if(count EQUAL 2 AND line MATCHES "^source\t")
    list(GET fields 1 file)
    spdx_id(source_id Package "${file}")
    # Besides the program's own, the source holds SPDX's schema of these
    # documents, for the test of this one (release/spdx/README.md).
    shipped_object(object "${source_id}" "${file}" SOURCE "MIT AND CC-BY-3.0" MIT)
    json_set(object licenseComments
      "release/spdx/spdx-schema.json is SPDX's JSON schema of SPDX 2.3, under CC-BY-3.0.")
    add_element("${source_id}" "${object}")
    relate(SPDXRef-DOCUMENT DESCRIBES "${source_id}")
  elseif(count EQUAL 3)
    list(GET fields 0 tree)
    list(GET fields 1 target)
    list(GET fields 2 file)
    if(NOT target IN_LIST targets)
      list(APPEND targets ${target})
      set(tree_${target} "${tree}")
      set(files_${target} "")
    elseif(NOT tree_${target} STREQUAL tree)
      message(FATAL_ERROR "${MANIFEST}: ${target} is built in two trees")
    endif()
    list(APPEND files_${target} "${file}")
  else()
    message(FATAL_ERROR "${MANIFEST}: cannot read the line '${line}'")
  endif()
endforeach()

foreach(target IN LISTS targets)
  # The program of the target, and what it links: its license is MIT and
  # each license of their code in it, each named once.
  notices_components("${tree_${target}}/notices" component)
  set(terms MIT)
  foreach(source IN LISTS component)
    set(expression "${component_spdx_${source}}")
    if(expression MATCHES " OR ")
      list(APPEND terms "(${expression})")
    else()
      string(REPLACE " AND " ";" split "${expression}")
      list(APPEND terms ${split})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES terms)
  list(JOIN terms " AND " license)

  spdx_id(program_id Program "${target}")
  package_object(object "${program_id}" class-banner "${VERSION}" APPLICATION
    "${license}" "${license}" "${copyright}")
  json_set(object licenseComments "The program of ${target}, with the code of its components linked in; their notices are in THIRD-PARTY-NOTICES beside LICENSE in every package.")
  add_element("${program_id}" "${object}")
  if(source_id)
    relate("${program_id}" GENERATED_FROM "${source_id}")
  endif()

  foreach(source IN LISTS component)
    spdx_id(id Component "${target}-${source}")
    package_object(object "${id}" "${component_name_${source}}"
      "${component_upstream_${source}}" LIBRARY "${component_spdx_${source}}"
      "${component_spdx_${source}}" NOASSERTION)
    json_set(object supplier "Organization: Debian")
    json_set(object sourceInfo "Debian's source package ${source} ${component_version_${source}}, installed as ${component_package_${source}}, whose copyright file is ${component_copyright_${source}}")
    # The Debian source, and the binary package that installed the code.
    purl_version(version "${component_version_${source}}")
    string(REPLACE ":" ";" package "${component_package_${source}}")
    list(GET package 0 package_name)
    set(binary "pkg:deb/debian/${package_name}")
    list(LENGTH package count)
    if(count EQUAL 2)
      list(GET package 1 package_arch)
      string(APPEND binary "?arch=${package_arch}")
    endif()
    string(JSON object SET "${object}" externalRefs "[]")
    set(index 0)
    foreach(locator IN ITEMS "pkg:deb/debian/${source}@${version}?arch=source" "${binary}")
      set(reference "{}")
      json_set(reference referenceCategory PACKAGE-MANAGER)
      json_set(reference referenceType purl)
      json_set(reference referenceLocator "${locator}")
      string(JSON object SET "${object}" externalRefs ${index} "${reference}")
      math(EXPR index "${index} + 1")
    endforeach()
    add_element("${id}" "${object}")
    relate("${program_id}" STATIC_LINK "${id}")
  endforeach()

  foreach(file IN LISTS files_${target})
    spdx_id(id Package "${file}")
    purpose_of(purpose "${file}")
    shipped_object(object "${id}" "${file}" ${purpose} "${license}" "${license}")
    add_element("${id}" "${object}")
    relate(SPDXRef-DOCUMENT DESCRIBES "${id}")
    relate("${id}" CONTAINS "${program_id}")
  endforeach()
endforeach()

set(document "{}")
json_set(document spdxVersion SPDX-2.3)
json_set(document dataLicense CC0-1.0)
json_set(document SPDXID SPDXRef-DOCUMENT)
if(UNTESTED_COMMENT)
  json_set(document comment "${UNTESTED_COMMENT}")
endif()
json_set(document name "class-banner-${VERSION}")
json_set(document documentNamespace
  "https://spdx.org/spdxdocs/class-banner-${VERSION}-${COMMIT}")
set(creation "{}")
json_set(creation created "${CREATED}")
string(JSON creation SET "${creation}" creators "[]")
json_string(creator "Tool: class-banner-write-sbom-${VERSION}")
string(JSON creation SET "${creation}" creators 0 "${creator}")
string(JSON document SET "${document}" creationInfo "${creation}")

list(SORT ids)
string(JSON document SET "${document}" packages "[]")
set(index 0)
foreach(id IN LISTS ids)
  string(JSON document SET "${document}" packages ${index} "${element_${id}}")
  math(EXPR index "${index} + 1")
endforeach()
list(SORT relationships)
string(JSON document SET "${document}" relationships "[]")
set(index 0)
foreach(line IN LISTS relationships)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 element)
  list(GET fields 1 type)
  list(GET fields 2 related)
  set(relationship "{}")
  json_set(relationship spdxElementId "${element}")
  json_set(relationship relationshipType ${type})
  json_set(relationship relatedSpdxElement "${related}")
  string(JSON document SET "${document}" relationships ${index} "${relationship}")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}" "${document}\n")
