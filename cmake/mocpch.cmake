# AUTOMOC gives every target a mocs_compilation.cpp. It holds the moc output
# of the target's headers that declare Q_OBJECT, Q_GADGET or Q_NAMESPACE; for
# a target without such a header (most libraries, every test, whose moc output
# the .cpp includes itself) it is an empty file. Loading a precompiled Qt
# header to compile an empty file costs about a second; without it, nothing.

# deposit_moc_lists_headers(TARGET OUT): OUT is ON when a header of TARGET
# (listed, or beside a listed source under the same name, as AUTOMOC finds
# them) declares a Qt meta-object, so its moc output goes to mocs_compilation.cpp.
function(deposit_moc_lists_headers target out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(src IN LISTS sources)
        if(src MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
        get_filename_component(dir ${path} DIRECTORY)
        get_filename_component(base ${path} NAME_WLE)
        set(headers)
        if(path MATCHES "\\.(h|hh|hpp|hxx|h\\+\\+)$")
            list(APPEND headers ${path})
        elseif(path MATCHES "\\.(cpp|cc|cxx|c\\+\\+)$")
            foreach(ext h hh hpp hxx)
                list(APPEND headers ${dir}/${base}.${ext} ${dir}/${base}_p.${ext})
            endforeach()
        endif()
        foreach(header IN LISTS headers)
            if(EXISTS ${header})
                file(STRINGS ${header} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
                if(hits)
                    set(${out} ON PARENT_SCOPE)
                    return()
                endif()
            endif()
        endforeach()
    endforeach()
    set(${out} OFF PARENT_SCOPE)
endfunction()

# deposit_moc_without_pch(TARGET): TARGET's mocs_compilation.cpp is compiled
# without the precompiled header when it will be empty. A target whose
# headers moc does compile keeps it: there the header saves its parse of Qt.
function(deposit_moc_without_pch target)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
        return()
    endif()
    deposit_moc_lists_headers(${target} lists)
    if(lists)
        return()
    endif()
    get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen_dir)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(autogen_dir ${binary_dir}/${target}_autogen)
    endif()
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(multi_config)
        set(files)
        foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES)
            list(APPEND files ${autogen_dir}/mocs_compilation_${config}.cpp)
        endforeach()
    else()
        set(files ${autogen_dir}/mocs_compilation.cpp)
    endif()
    set_source_files_properties(${files} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
