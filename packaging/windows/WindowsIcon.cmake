# windows_program_icon(TARGET FOLDER NAME): gives the Windows program TARGET the icon drawn for
# NAME in FOLDER (the PNG pictures of the icon set, see assets/icons), as its first icon
# resource: the one Explorer, the taskbar and the Start menu show.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(windows_program_icon target folder name)
    set(pictures)
    foreach(size IN LISTS VARDULE_ICON_SIZES)
        if(size LESS_EQUAL 256)
            list(APPEND pictures ${folder}/${name}-${size}.png)
        endif()
    endforeach()
    set(icon ${CMAKE_CURRENT_BINARY_DIR}/${name}.ico)
    add_custom_command(
        OUTPUT ${icon}
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/make_icon.py
            ${icon} ${pictures}
        DEPENDS ${pictures} ${PROJECT_SOURCE_DIR}/packaging/windows/make_icon.py
        COMMENT "Making ${name}.ico"
        VERBATIM)
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${name}_icon.rc)
    file(WRITE ${resource} "1 ICON \"${name}.ico\"\n")
    set_source_files_properties(${resource} PROPERTIES OBJECT_DEPENDS ${icon})
    target_sources(${target} PRIVATE ${resource})
endfunction()
