ARC                                                                                X
