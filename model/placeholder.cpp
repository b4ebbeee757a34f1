// placeholder, replaced as the folder's code lands
